#include "ui/ui.h"

#include "app/config.h"
#include "app/program_settings.h"
#include "obs/obs_connection.h"
#include "app/tournament_service.h"
#include "engine/tournament.h"
#include "ui/number_text.h"
#include "ui/widget_values.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>

// Neither panel writes the tournament file or the stream labels: the points rule
// and best-of reach a file with the next Save, the labels with the next write.
void Ui::edit_tournament_config() {
  guarded([this] {
    PointsConfig points;
    points.set("win", form.points_on_win_spinbox->value());
    points.set("tie", form.points_on_tie_spinbox->value());
    points.set("loss", form.points_on_loss_spinbox->value());
    int best_of = 0;
    try {
      best_of = whole_number_from_text(form.default_best_of_combobox->currentText(), "default best-of count");
    } catch (const std::exception&) {
      // A best-of that cannot be read still leaves the points rule stored.
      service_.edit_tournament_settings(points, tournament.get_default_best_of(), std::nullopt);
      throw;
    }
    std::optional<std::string> placeholder_logo;
    if (const std::optional<QString> icon = filename_marker(form.edit_tbd_team_icon_current_icon)) {
      placeholder_logo = icon->toStdString();
    }
    set_filename_marker(form.edit_tbd_team_icon_current_icon, std::nullopt);
    // Logged as the window refresh it is: a view that cannot be drawn undoes nothing.
    logged("force_refresh_ui", [&] { service_.edit_tournament_settings(points, best_of, placeholder_logo); });
  });
}

// Set-up shows the saved settings; what the panel shows is what gets stored (an
// empty password field keeps the saved password, see obs_link.cpp).
void Ui::edit_program_config() {
  guarded([this] {
    ProgramSettings settings;
    settings.auto_write_labels = form.autolive_changes_checkbox->isChecked();
    settings.obs = obs_settings_from_panel();
    service_.save_program_settings(settings);
    show_obs_settings();
    if (obs_) obs_->configure(settings.obs);
  });
}
