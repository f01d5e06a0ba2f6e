#pragma once

#include "app/persistence/recovery_start.h"
#include "app/commands/stale_views.h"
#include "base/logger.h"
#include "providers/http_client.h"
#include "ui/error_dialog.h"

#include <QMainWindow>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct Change;
class ChangePipeline;
class Config;
class CrewPanel;
class DeviceRegistry;
class Dialogs;
class FileMenuPanel;
class BracketFollower;
class FollowPanel;
class ReportPanel;
class ResultReporter;
class ImportPanel;
class LabelPassQueue;
class MatchesPanel;
class ObsConnection;
class ObsLinkPanel;
class PicksPanel;
class ResultsPanel;
class SettingsPanel;
class TeamsPanel;
class Tournament;
class TournamentService;
class UpdateNotice;
struct InstallSettings;

// The operator's window: built at run time from static/form.ui, one per process,
// and a thin frame around its panels. Each panel (results, teams, matches, file
// menu, settings, imports, update notice, OBS link) holds its own commands and
// views and calls only the tournament service. The window is one observer of the
// after-change pipeline: it hands each Change to the panels, which redraw the
// views it left stale, once, in one fixed order. While the window is hidden or
// minimised it redraws nothing and keeps what was left stale; shown again, it
// redraws all of that once.
//
// Every member function runs on the GUI thread. The web controller never calls
// into the window: its commands reach the service, and the window sees their
// changes like its own.
//
// Failures. Guarded commands run their whole body inside the error dialog's
// guard: a failure becomes the error dialog and two ERROR log lines, the command
// stops, and its caller goes on. Logged commands write a failure to the log at
// ERROR and keep the window running, without a dialog. Either way no failure
// reaches the Qt event loop.
//
// The public commands below are the window's surface for main and the tests;
// each hands over to the panel that holds it.
class Ui : public QMainWindow {
  Q_OBJECT

 public:
  Ui(Config& loaded_config, Tournament& tournament, const InstallSettings& settings,
     const std::string& resource_folder, Dialogs& dialogs, TournamentService& service, ChangePipeline& pipeline,
     LabelPassQueue& label_passes, Logger log, QWidget* parent = nullptr);
  ~Ui() override;  // ends the background work, then waits for running label passes

  // ---- set-up (main_window.cpp) ----
  // Guarded, step by step: a failed step is reported and the next runs. After a
  // recovered or reopened start (main loaded the recovery file or the kept copy
  // of a clean end) the configured file is not loaded; the status bar says what
  // happened to the recovery.
  void setup(const StartRecovery& recovery = {});
  // The machine's address on the local network; "127.0.0.1" on any failure.
  static std::string get_ip();
  // The link to the web controller where it really listens: `port` as bound, and
  // for a server on every interface a LAN address of this machine.
  void show_web_controller_link(const std::string& listen_host, int port);
  // The web controller could not start: the label says so instead of linking.
  void show_web_controller_unavailable();
  void show_error(const std::string& error_code = "UNKNOWN", const std::exception* exception = nullptr,
                  const std::optional<std::string>& additional_info = std::nullopt);
  // The connection shown in the status bar; it follows the saved program
  // settings by itself (see follow_program_settings).
  void set_obs_connection(ObsConnection* obs);
  // The follower of the tournament's bracket service shown in the status bar
  // and the File menu.
  void set_bracket_follower(BracketFollower* follower);
  // The reporter of the tournament's results to its bracket service, shown in
  // the status bar, the File menu and the "Reports" tab.
  void set_result_reporter(ResultReporter* reporter);
  // Time limits of the provider imports' requests and of the update check.
  void set_import_timeouts(HttpTimeouts timeouts);
  void set_version_check_timeouts(HttpTimeouts timeouts);
  // An import or the update check is still running on its worker thread.
  bool background_work_running() const;
  // Returns once every label pass asked for so far has ended.
  void wait_for_label_passes();

  // Side swap: false = the current match's first team plays blue. Owned by the
  // tournament service.
  bool swapstate() const;
  const std::optional<std::string>& selected_team() const;
  const std::optional<std::string>& selected_match() const;

  // Who may press the web controller's buttons: adds the paired devices to
  // the program settings.
  void set_device_registry(DeviceRegistry& devices);

  // ---- commands and redraws, each the panel's ----
  void on_team1win_click();  // logged
  void on_team2win_click();  // logged
  void undo_last_game();     // logged
  void swap_red_blue();      // logged
  void match_move_up();      // guarded
  void match_move_down();    // guarded
  void force_refresh_stream();  // guarded
  void force_refresh_ui();      // logged
  void add_team();              // guarded
  void edit_team();             // guarded
  void delete_team();           // guarded
  void add_match();             // guarded
  void delete_match();          // guarded
  void exit_app();
  void populate_teams();
  void set_button_states();
  void disable_move_buttons();
  void set_config_ui();  // guarded

 protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void load_form(const std::string& form_path);
  // The window's part of every change: the views it left stale, in one fixed order.
  void on_change(const Change& change);
  // Not guarded: the command around it is.
  void refresh_views(StaleViews stale);
  bool views_on_screen() const;
  // Redraws what went stale while the window was hidden or minimised (logged).
  void catch_up();
  // The label passes' held notice (LabelPassQueue::set_held_notice), on the GUI
  // thread: shown until a pass writes every file.
  void show_held_labels(const QString& notice);
  void report_recovery(const StartRecovery& recovery);
  void guarded(const std::function<void()>& command);

  Config& config_;
  Tournament& tournament_;
  TournamentService& service_;
  ChangePipeline& pipeline_;
  int observer_id_ = -1;
  StaleViews held_back_ = StaleViews::none;  // stale while hidden or minimised
  LabelPassQueue& label_passes_;  // main's; the window only waits for it and shows its held notice
  std::atomic<bool> held_posted_{false};  // the label worker's: the last notice it posted was not empty
  QString held_notice_;
  const Logger log_;
  ErrorDialog error_dialog_;
  std::unique_ptr<ResultsPanel> results_;
  std::unique_ptr<TeamsPanel> teams_;
  std::unique_ptr<MatchesPanel> matches_;
  std::unique_ptr<SettingsPanel> settings_panel_;
  std::unique_ptr<PicksPanel> picks_;
  std::unique_ptr<CrewPanel> crew_;
  std::unique_ptr<FileMenuPanel> file_menu_;
  std::unique_ptr<ObsLinkPanel> obs_link_;
  std::unique_ptr<ImportPanel> imports_;
  std::unique_ptr<FollowPanel> follow_;
  std::unique_ptr<ReportPanel> report_;
  std::unique_ptr<UpdateNotice> update_notice_;
};
