#include "ui/ui.h"

#include "app/config.h"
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
    tournament.edit_points(points);
    tournament.set_default_best_of(whole_number_from_text(form.default_best_of_combobox->currentText(),
                                                         "default best-of count"));
    Team placeholder = tournament.get_team(PLACEHOLDER_ID);
    if (const std::optional<QString> icon = filename_marker(form.edit_tbd_team_icon_current_icon)) {
      placeholder.logo_small = icon->toStdString();
    }
    set_filename_marker(form.edit_tbd_team_icon_current_icon, std::nullopt);
    tournament.edit_team(placeholder);
    // Logged as the window refresh it is: a view that cannot be drawn undoes nothing.
    logged("force_refresh_ui", [this] { refresh(StaleViews::window); });
  });
}

// Set-up shows the saved settings; what the panel shows is what gets stored (an
// empty password field keeps the saved password, see obs_link.cpp).
void Ui::edit_program_config() {
  guarded([this] {
    config.values()["auto-write-changes-to-stream"] = form.autolive_changes_checkbox->isChecked();
    apply_obs_settings();
    force_refresh_ui();
  });
}
