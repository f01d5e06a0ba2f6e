#pragma once

#include <QObject>
#include <QString>

#include "app/persistence/program_settings.h"
#include "ui/panel_context.h"

class Config;
class DevicePanel;
class DeviceRegistry;

// The settings tab: the tournament's settings (points rule, default best-of, the
// placeholder's small logo) and the program's (automatic label writing, the
// connection to OBS). Each side's Save hands all its fields to the service at
// once; a new program setting is one more field read in program_settings_shown().
class SettingsPanel : public QObject {
 public:
  SettingsPanel(PanelContext context, const Config& config);

  void connect_buttons();
  // Set-up: shows the saved program settings, and no placeholder logo picked yet.
  void show_saved_settings();
  void show(StaleViews stale);
  void set_config_ui();  // guarded
  // Adds who may press the web controller's buttons and the paired devices,
  // above "Apply program settings", which stores the choice with the rest.
  void set_device_registry(DeviceRegistry& devices);
  // "http://host:port" once the web controller listens: what pairing links to.
  void set_controller_url(const QString& url);

  void edit_tournament_config();  // guarded
  void edit_program_config();     // guarded

 private:
  ProgramSettings program_settings_shown() const;
  void show_obs_settings();

  PanelContext context_;
  const FormWidgets& form_ = context_.form;
  const Config& config_;
  DevicePanel* device_panel_ = nullptr;  // a child of the settings tab
  QString controller_url_;
};
