#pragma once

#include <QString>

#include <memory>
#include <optional>

#include "app/background_job.h"
#include "base/logger.h"
#include "providers/http_client.h"
#include "ui/busy_indicator.h"

class Config;
class Dialogs;
class ErrorDialog;
class QAction;
class QMainWindow;
class TournamentService;
struct BuiltImport;
struct InstallSettings;

// File → Open from Challonge… and Open from FACEIT…: asks for the code, then
// fetches, checks and builds the tournament on a worker thread while the window
// keeps answering, with a busy status bar whose Cancel ends the request. The
// finished tournament takes the store's place through the service. While one
// import runs, both menu entries are off.
//
// Importing replaces the tournament but not "openfile": a later Save writes the
// import over the file opened before.
class ImportPanel {
 public:
  ImportPanel(QMainWindow& window, QAction& challonge_action, QAction& faceit_action, const Config& config,
              const InstallSettings& settings, Dialogs& dialogs, TournamentService& service,
              const ErrorDialog& errors, Logger log);
  ~ImportPanel();  // cancels a running import

  void open_challonge();  // guarded
  void open_faceit();     // guarded
  bool running() const { return job_.running(); }
  void set_timeouts(HttpTimeouts timeouts) { timeouts_ = timeouts; }

 private:
  using Build = std::function<BuiltImport(CancelSignal&)>;
  // `challonge`: the finished import is followed by Challonge's notice.
  void start(const QString& busy_message, bool challonge, Build build);
  void take(BuiltImport& built, bool challonge);
  void failed(std::exception_ptr failure);
  void end_busy();

  QMainWindow& window_;
  QAction& challonge_action_;
  QAction& faceit_action_;
  const Config& config_;
  const InstallSettings& settings_;
  Dialogs& dialogs_;
  TournamentService& service_;
  const ErrorDialog& errors_;
  const Logger log_;
  HttpTimeouts timeouts_;
  std::optional<BusyIndicator> busy_;
  BackgroundJob job_;  // last: its destructor cancels and waits before the rest goes
};
