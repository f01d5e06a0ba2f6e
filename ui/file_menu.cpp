#include "ui/ui.h"

#include "app/config.h"
#include "app/install_settings.h"
#include "app/recovery_files.h"
#include "app/tournament_file.h"
#include "app/tournament_service.h"
#include "engine/tournament.h"
#include "ui/dialogs.h"

#include <QUrl>

#include <cstdio>
#include <cstdlib>

namespace {

const char kTournamentFilter[] = "Tournament JSON (*.json);;All Files (*)";
// save_to's own default, for a configuration that names no file.
const char kDefaultTournamentFile[] = "tournament-config.json";

}  // namespace

// Keeps the points rule, the default best-of and the placeholder's icon; asks
// nothing and writes neither a file nor the stream labels.
void Ui::new_tournament() {
  logged("new", [this] { service_.new_tournament(); });
}

void Ui::open_file() {
  guarded([this] { open_chosen_file(QString()); });
}

// The kept copies of replaced tournaments are ordinary tournament files: opened
// as Open opens any other.
void Ui::recover_file() {
  guarded([this] {
    open_chosen_file(QString::fromStdString(RecoveryFolder::in(config.data_folder()).folder));
  });
}

// The file replaces the tournament whole or not at all, so a broken file leaves
// both the tournament and the configuration as they were.
void Ui::open_chosen_file(const QString& folder) {
  const QString path = dialogs_.open_file_name(this, "Select a tournament file", kTournamentFilter, folder);
  if (path.isEmpty()) return;
  service_.open_file(path.toStdString());
}

void Ui::save_file() {
  guarded([this] { save_to_configured_file(false); });
}

void Ui::save_state() {
  guarded([this] { save_to_configured_file(true); });
}

void Ui::save_to_configured_file(bool savestate) {
  save_to(tournament, config.open_file().value_or(kDefaultTournamentFile), savestate);
}

void Ui::save_as() {
  guarded([this] { save_as_file(false); });
}

void Ui::save_as_state() {
  guarded([this] { save_as_file(true); });
}

// The name recorded is the one save_to wrote (".json" added where missing), so
// the next start opens this very file.
void Ui::save_as_file(bool savestate) {
  const QString chosen = dialogs_.save_file_name(this, "Save Tournament As..", kTournamentFilter);
  if (chosen.isEmpty()) return;
  const std::string written = save_to(tournament, chosen.toStdString(), savestate);
  config.values()["openfile"] = written;
  save_config(config);
}

// Ends the process at once: nothing is asked. The clean end main set runs first
// (web commands stopped and the admitted ones applied, unsaved changes kept for
// the next start, the run marker removed); running label passes are let finish
// so no label file is left half replaced.
void Ui::exit_app() {
  if (clean_end_) clean_end_();
  wait_for_label_passes();
  std::fflush(nullptr);
  std::_Exit(0);
}

void Ui::open_github() {
  logged("open_github", [this] {
    if (!dialogs_.open_url(QUrl(QString::fromStdString(settings_.project_url)))) {
      dialogs_.warning(this, "Open Url", "Could not open url");
    }
  });
}
