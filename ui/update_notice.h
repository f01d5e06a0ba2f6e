#pragma once

#include <chrono>
#include <optional>

#include "app/imports/background_job.h"
#include "engine/json.h"
#include "providers/http_client.h"

class Config;
class ErrorDialog;
class QStatusBar;
class TournamentService;
struct InstallSettings;

// The update notice: once the window is set up, the installation's version file
// is fetched on a worker thread; when it names another version than config.cfg on
// disk, the notice is shown once (config.cfg remembers it). A failure is the
// error dialog, shown back on the GUI thread.
class UpdateNotice {
 public:
  UpdateNotice(QStatusBar& status_bar, const Config& config, const InstallSettings& settings,
               TournamentService& service, const ErrorDialog& errors);

  void check();  // does nothing without a version address or while a check runs
  bool running() const { return job_.running(); }
  // The check runs during set-up, so it must not take long.
  void set_timeouts(HttpTimeouts timeouts) { timeouts_ = timeouts; }

 private:
  void compare(const std::optional<Json>& remote);
  void end_message();

  QStatusBar& status_bar_;
  const Config& config_;
  const InstallSettings& settings_;
  TournamentService& service_;
  const ErrorDialog& errors_;
  HttpTimeouts timeouts_{std::chrono::seconds(5), std::chrono::seconds(5)};
  BackgroundJob job_;  // last: its destructor cancels and waits before the rest goes
};
