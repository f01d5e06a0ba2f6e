#pragma once

#include <QObject>
#include <QString>

#include <string>

#include "ui/panel_context.h"

class Config;
class QStatusBar;
struct InstallSettings;

// The File and Help menus, but the imports (import_panel.h) and "Set up OBS"
// (obs_link_panel.h): New, Open, Recover…, the four saves, the OBS scene collection
// export, Exit and the project page.
class FileMenuPanel : public QObject {
 public:
  FileMenuPanel(PanelContext context, QStatusBar& status_bar, const Config& config, const InstallSettings& settings);

  void connect_actions();

  void new_tournament();     // logged; `new` is a C++ keyword
  void open_file();          // guarded
  void recover_file();       // guarded; Open, starting in the recovery folder
  void save_file();          // guarded
  void save_state();         // guarded
  void save_as();            // guarded
  void save_as_state();      // guarded
  void export_obs_scenes();  // guarded (obs_scene_export.cpp)
  void exit_app();  // leaves the event loop: main ends the run
  void open_github();        // logged

 private:
  void save_to_configured_file(bool savestate);
  void save_as_file(bool savestate);
  // The status bar names the file written and whether the results went in.
  void say_what_was_saved(const std::string& written, bool savestate);
  // Asks for a tournament file (the dialog starting in `folder`) and opens it.
  void open_chosen_file(const QString& folder);

  PanelContext context_;
  const FormWidgets& form_ = context_.form;
  QStatusBar& status_bar_;
  const Config& config_;  // where the recovery folder is
  const InstallSettings& settings_;
};
