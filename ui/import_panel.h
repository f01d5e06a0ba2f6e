#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include "app/imports/background_job.h"
#include "app/imports/import_provider.h"
#include "base/logger.h"
#include "providers/http_client.h"
#include "ui/busy_indicator.h"

class Config;
class Dialogs;
class ErrorDialog;
class QAction;
class QMainWindow;
class QMenu;
class TournamentService;
struct InstallSettings;

// File → Open from <provider>…, one entry for every registered provider: asks
// for the code, then fetches, checks and builds the tournament on a worker
// thread while the window keeps answering, with a busy status bar whose Cancel
// ends the request. The finished tournament takes the store's place through the
// service. While one import runs, every import entry is off.
//
// Importing replaces the tournament but not "openfile": a later Save writes the
// import over the file opened before.
class ImportPanel {
 public:
  // The entries go into `menu` before `before`, as "import_<id>".
  ImportPanel(QMainWindow& window, QMenu& menu, QAction* before, const Config& config,
              const InstallSettings& settings, Dialogs& dialogs, TournamentService& service,
              const ErrorDialog& errors, Logger log);
  ~ImportPanel();  // cancels a running import

  void open(const ImportProvider& provider);  // guarded
  bool running() const { return job_.running(); }
  void set_timeouts(HttpTimeouts timeouts) { timeouts_ = timeouts; }

 private:
  // The key in force for `provider`, nothing when it needs one and none is set.
  std::optional<std::string> key_for(const ImportProvider& provider) const;
  void start(const ImportProvider& provider, const ImportSource& source);
  void take(BuiltImport& built, const ImportProvider& provider);
  void failed(std::exception_ptr failure, const ImportProvider& provider, const ImportSource& source);
  // Asks the operator which of the options to import, then imports it.
  void choose_and_start(const ImportChoiceNeeded& choice, const ImportProvider& provider, ImportSource source);
  void end_busy();
  void enable_entries(bool enabled);

  QMainWindow& window_;
  const Config& config_;
  const InstallSettings& settings_;
  Dialogs& dialogs_;
  TournamentService& service_;
  const ErrorDialog& errors_;
  const Logger log_;
  HttpTimeouts timeouts_;
  // Copies: a provider registered later changes neither the entries nor these.
  std::vector<ImportProvider> providers_;
  std::vector<QAction*> entries_;
  std::optional<BusyIndicator> busy_;
  BackgroundJob job_;  // last: its destructor cancels and waits before the rest goes
};
