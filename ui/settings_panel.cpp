#include "ui/settings_panel.h"

#include "app/persistence/config.h"
#include "app/commands/tournament_service.h"
#include "engine/tournament.h"
#include "ui/command_guard.h"
#include "ui/combo_choice.h"
#include "ui/device_panel.h"
#include "ui/error_dialog.h"
#include "ui/number_text.h"
#include "ui/picture_choice.h"
#include "ui/widget_values.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <utility>

namespace {

const char kSavedPasswordHint[] = "saved (type a new one to replace it)";

}  // namespace

SettingsPanel::SettingsPanel(PanelContext context, const Config& config)
    : context_(std::move(context)), config_(config) {}

void SettingsPanel::connect_buttons() {
  connect(form_.save_tournament_config_button, &QPushButton::clicked, this, [this] { edit_tournament_config(); });
  connect(form_.save_program_config_button, &QPushButton::clicked, this, [this] { edit_program_config(); });
  connect(form_.edit_tbd_team_icon_select_button, &QPushButton::clicked, this, [this] {
    context_.errors.run_guarded(
        [this] { choose_picture(context_.dialogs, &context_.window, form_.edit_tbd_team_icon_current_icon); });
  });
}

void SettingsPanel::show_saved_settings() {
  // Once only: a refresh must not undo a tick the operator has not applied yet.
  form_.autolive_changes_checkbox->setChecked(config_.auto_write_to_stream());
  show_obs_settings();
  set_filename_marker(form_.edit_tbd_team_icon_current_icon, std::nullopt);
}

void SettingsPanel::show(StaleViews stale) {
  if (includes(stale, StaleViews::settings)) set_config_ui();
  if (device_panel_) device_panel_->show(stale);
}

void SettingsPanel::set_config_ui() {
  context_.errors.run_guarded([this] {
    const Tournament& tournament = context_.tournament;
    form_.points_on_win_spinbox->setValue(tournament.get_points_config("win"));
    form_.points_on_tie_spinbox->setValue(tournament.get_points_config("tie"));
    form_.points_on_loss_spinbox->setValue(tournament.get_points_config("loss"));
    select_by_text(form_.default_best_of_combobox, QString::number(tournament.get_default_best_of()));
    const Team placeholder = tournament.get_placeholder_team();
    if (!placeholder.logo_small.empty()) {
      form_.edit_tbd_team_icon_current_icon->setText(base_name(QString::fromStdString(placeholder.logo_small)));
    }
  });
}

// Neither side writes the tournament file or the stream labels: the points rule
// and best-of reach a file with the next Save, the labels with the next write.
void SettingsPanel::edit_tournament_config() {
  context_.errors.run_guarded([this] {
    PointsConfig points;
    points.set("win", form_.points_on_win_spinbox->value());
    points.set("tie", form_.points_on_tie_spinbox->value());
    points.set("loss", form_.points_on_loss_spinbox->value());
    int best_of = 0;
    try {
      best_of = whole_number_from_text(form_.default_best_of_combobox->currentText(), "default best-of count");
    } catch (const std::exception&) {
      // A best-of that cannot be read still leaves the points rule stored.
      context_.service.edit_tournament_settings(points, context_.tournament.get_default_best_of(), std::nullopt);
      throw;
    }
    std::optional<std::string> placeholder_logo;
    if (const std::optional<QString> icon = filename_marker(form_.edit_tbd_team_icon_current_icon)) {
      placeholder_logo = icon->toStdString();
    }
    set_filename_marker(form_.edit_tbd_team_icon_current_icon, std::nullopt);
    // Logged as the window refresh it is: a view that cannot be drawn undoes nothing.
    run_logged(context_.log, "force_refresh_ui",
               [&] { context_.service.edit_tournament_settings(points, best_of, placeholder_logo); });
  });
}

// Set-up shows the saved settings; what the panel shows is what gets stored (an
// empty password field keeps the saved password). config.cfg is written once;
// the OBS connection and the access rule follow the change, not this panel.
void SettingsPanel::edit_program_config() {
  context_.errors.run_guarded([this] {
    context_.service.save_program_settings(program_settings_shown());
    show_obs_settings();
  });
}

ProgramSettings SettingsPanel::program_settings_shown() const {
  ProgramSettings settings;
  settings.auto_write_labels = form_.autolive_changes_checkbox->isChecked();
  settings.obs = config_.obs_settings();
  settings.obs.enabled = form_.obs_enabled_checkbox->isChecked();
  const QString address = form_.obs_address_field->text().trimmed();
  settings.obs.address = address.isEmpty() ? ObsSettings{}.address : address.toStdString();
  // An empty password field keeps the saved password.
  if (!form_.obs_password_field->text().isEmpty()) settings.obs.password = form_.obs_password_field->text().toStdString();
  settings.web_access = device_panel_ ? device_panel_->shown_settings() : config_.web_access();
  return settings;
}

void SettingsPanel::set_device_registry(DeviceRegistry& devices) {
  QWidget* group = form_.save_program_config_button->parentWidget();
  device_panel_ = new DevicePanel(context_.service, devices, context_.dialogs, group);
  device_panel_->set_controller_url(controller_url_);
  device_panel_->show_settings(config_.web_access());
  auto* layout = static_cast<QVBoxLayout*>(group->layout());
  layout->insertWidget(layout->indexOf(form_.save_program_config_button), device_panel_);
}

void SettingsPanel::set_controller_url(const QString& url) {
  controller_url_ = url;
  if (device_panel_) device_panel_->set_controller_url(url);
}

// The password is never put back into the field: the field only says whether
// one is saved.
void SettingsPanel::show_obs_settings() {
  const ObsSettings saved = config_.obs_settings();
  form_.obs_enabled_checkbox->setChecked(saved.enabled);
  form_.obs_address_field->setText(QString::fromStdString(saved.address));
  form_.obs_password_field->clear();
  form_.obs_password_field->setPlaceholderText(saved.password.empty() ? "none" : kSavedPasswordHint);
}
