#include "ui/file_menu_panel.h"

#include "app/persistence/config.h"
#include "app/startup/install_settings.h"
#include "app/persistence/recovery_files.h"
#include "app/commands/tournament_service.h"
#include "engine/tournament.h"
#include "ui/command_guard.h"
#include "ui/dialogs.h"
#include "ui/error_dialog.h"

#include <QAction>
#include <QCoreApplication>
#include <QStatusBar>
#include <QUrl>

#include <utility>

namespace {

const char kTournamentFilter[] = "Tournament JSON (*.json);;All Files (*)";

}  // namespace

FileMenuPanel::FileMenuPanel(PanelContext context, QStatusBar& status_bar, const Config& config,
                             const InstallSettings& settings)
    : context_(std::move(context)), status_bar_(status_bar), config_(config), settings_(settings) {}

void FileMenuPanel::connect_actions() {
  const std::pair<QAction*, void (FileMenuPanel::*)()> actions[] = {
      {form_.actionNew, &FileMenuPanel::new_tournament},
      {form_.actionOpen, &FileMenuPanel::open_file},
      {form_.actionRecover, &FileMenuPanel::recover_file},
      {form_.actionSave, &FileMenuPanel::save_file},
      {form_.actionSaveAs, &FileMenuPanel::save_as},
      {form_.actionSaveAsState, &FileMenuPanel::save_as_state},
      {form_.actionSaveState, &FileMenuPanel::save_state},
      {form_.actionExit, &FileMenuPanel::exit_app},
      {form_.actionHelp, &FileMenuPanel::open_github},
      {form_.actionExportObsSceneCollection, &FileMenuPanel::export_obs_scenes},
  };
  for (const auto& [action, command] : actions) {
    connect(action, &QAction::triggered, this, [this, command = command] { (this->*command)(); });
  }
}

// Keeps the points rule, the default best-of and the placeholder's icon; asks
// nothing and writes neither a file nor the stream labels.
void FileMenuPanel::new_tournament() {
  run_logged(context_.log, "new", [this] { context_.service.new_tournament(); });
}

void FileMenuPanel::open_file() {
  context_.errors.run_guarded([this] { open_chosen_file(QString()); });
}

// The kept copies of replaced tournaments are ordinary tournament files: opened
// as Open opens any other.
void FileMenuPanel::recover_file() {
  context_.errors.run_guarded([this] {
    open_chosen_file(QString::fromStdString(RecoveryFolder::in(config_.data_folder()).folder));
  });
}

// The file replaces the tournament whole or not at all, so a broken file leaves
// both the tournament and the configuration as they were.
void FileMenuPanel::open_chosen_file(const QString& folder) {
  const QString path =
      context_.dialogs.open_file_name(&context_.window, "Select a tournament file", kTournamentFilter, folder);
  if (path.isEmpty()) return;
  context_.service.open_file(path.toStdString());
}

void FileMenuPanel::save_file() {
  context_.errors.run_guarded([this] { save_to_configured_file(false); });
}

void FileMenuPanel::save_state() {
  context_.errors.run_guarded([this] { save_to_configured_file(true); });
}

void FileMenuPanel::save_to_configured_file(bool savestate) {
  say_what_was_saved(context_.service.save(std::nullopt, savestate), savestate);
}

void FileMenuPanel::save_as() {
  context_.errors.run_guarded([this] { save_as_file(false); });
}

void FileMenuPanel::save_as_state() {
  context_.errors.run_guarded([this] { save_as_file(true); });
}

// The service records the file it wrote, so the next start opens this very file.
void FileMenuPanel::save_as_file(bool savestate) {
  const QString chosen = context_.dialogs.save_file_name(&context_.window, "Save Tournament As..", kTournamentFilter);
  if (chosen.isEmpty()) return;
  say_what_was_saved(context_.service.save(chosen.toStdString(), savestate), savestate);
}

// Save alone leaves the results out, which an operator does not expect.
void FileMenuPanel::say_what_was_saved(const std::string& written, bool savestate) {
  const QString what = savestate ? "Saved the teams, matches, settings and results to "
                                 : "Saved the teams, matches and settings without the results to ";
  status_bar_.showMessage(what + QString::fromStdString(written));
}

// Nothing is asked. The event loop returns and main ends the run the one way
// it always does (as when the window is closed or a quit signal arrives).
void FileMenuPanel::exit_app() { QCoreApplication::quit(); }

void FileMenuPanel::open_github() {
  run_logged(context_.log, "open_github", [this] {
    if (!context_.dialogs.open_url(QUrl(QString::fromStdString(settings_.project_url)))) {
      context_.dialogs.warning(&context_.window, "Open Url", "Could not open url");
    }
  });
}
