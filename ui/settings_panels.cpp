#include "ui/ui.h"

#include "app/config.h"
#include "app/device_registry.h"
#include "app/tournament_service.h"
#include "app/web_access_settings.h"
#include "engine/tournament.h"
#include "ui/device_panel.h"
#include "ui/number_text.h"
#include "ui/widget_values.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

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
    if (device_panel_) {
      set_web_access_settings(config, device_panel_->shown_settings());
      devices_->set_access(device_panel_->shown_settings());
    }
    apply_obs_settings();  // saves config.cfg
    service_.set_auto_write_labels(form.autolive_changes_checkbox->isChecked());
  });
}

// Shown above "Apply program settings", which stores it with the rest.
void Ui::set_device_registry(DeviceRegistry& devices) {
  devices_ = &devices;
  devices.set_access(web_access_settings_of(config));
  QWidget* group = form.save_program_config_button->parentWidget();
  device_panel_ = new DevicePanel(devices, dialogs_, group);
  device_panel_->set_controller_url(web_controller_url_);
  device_panel_->show_settings(devices.access());
  auto* layout = static_cast<QVBoxLayout*>(group->layout());
  layout->insertWidget(layout->indexOf(form.save_program_config_button), device_panel_);
}
