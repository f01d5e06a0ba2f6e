#pragma once

#include "app/obs_settings.h"
#include "app/recovery_start.h"
#include "app/stale_views.h"
#include "providers/http_client.h"
#include "ui/error_dialog.h"
#include "ui/form_widgets.h"

#include <QFont>
#include <QMainWindow>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct Change;
class ChangePipeline;
class Config;
struct ControlState;
class Dialogs;
class ImportPanel;
class UpdateNotice;
class QEvent;
class TextFit;
class QLabel;
class LabelPassQueue;
class ObsConnection;
class QCheckBox;
class QListWidget;
class QPushButton;
class RequestRegistry;
class Tournament;
class TournamentService;
struct InstallSettings;
struct Team;

// The operator's window: built at run time from static/form.ui, one per process.
//
// The window shows and asks; every change goes through the tournament service,
// and the window is one observer of the after-change pipeline: it refreshes the
// views a Change left stale, once, in one place. The rules live below it (the
// result rules in ResultsDesk, the match checks in engine/match_rules.h).
//
// Every member function runs on the GUI thread. The web controller never calls
// into the window: its commands reach the service, and the window sees their
// changes like its own. It keeps ControlState's four button flags in step with
// its widgets as well (the pipeline publishes the same values).
//
// Failures. Guarded commands (marked "guarded") run their whole body inside
// guarded(): a failure becomes the error dialog and two ERROR log lines, the
// command stops, and its caller goes on. Commands marked "logged" are not guarded:
// their body runs inside logged(), which writes a failure to the log at ERROR and
// keeps the window running, without a dialog. Either way no failure reaches the
// Qt event loop.
class Ui : public QMainWindow {
  Q_OBJECT

 public:
  Ui(Config& loaded_config, Tournament& tournament, const InstallSettings& settings,
     const std::string& resource_folder, ControlState& control_state, RequestRegistry& registry,
     Dialogs& dialogs, TournamentService& service, ChangePipeline& pipeline, LabelPassQueue& label_passes,
     Logger log, QWidget* parent = nullptr);
  ~Ui() override;  // waits for running label passes

  // ---- state shared by all commands ----
  QFont normalfont;  // schedule rows neither current nor finished
  QFont boldfont;    // the current match's schedule row
  QFont strikefont;  // finished matches' schedule rows
  QFont italicfont;  // the placeholder team's row
  std::optional<std::string> selected_team;
  std::optional<std::string> selected_match;
  Config& config;          // the very object start-up reads and saves
  Tournament& tournament;  // the one tournament
  FormWidgets form;        // every widget of the form, by object name

  // Time limits of the provider imports' requests and of the update check.
  void set_import_timeouts(HttpTimeouts timeouts);
  void set_version_check_timeouts(HttpTimeouts timeouts);
  // An import or the update check is still running on its worker thread.
  bool background_work_running() const;

  // Side swap: false = the current match's first team plays blue. Owned by the
  // tournament service.
  bool swapstate() const;

  // ---- set-up and refresh (main_window.cpp) ----
  // Guarded, step by step: a failed step is reported and the next runs. After a
  // recovered or reopened start (main loaded the recovery file or the kept copy
  // of a clean end) the configured file is not loaded; the status bar says what
  // happened to the recovery.
  void setup(const StartRecovery& recovery = {});
  void populate_teams();
  void add_team_to_ui(const Team& team, bool selectable = true);
  void populate_matches();
  void update_schedule();
  void update_standings();
  void reset_dropdowns();
  void refresh_team_win_labels();
  void set_team_win_buttons_enabled(bool new_state = true);
  void set_button_states();
  void disable_move_buttons();
  void set_config_ui();  // guarded
  // What exit_app runs before the process ends: it stops the web commands,
  // applies those let in, lets the label passes end and keeps the work.
  void set_clean_end(std::function<void()> clean_end) { clean_end_ = std::move(clean_end); }
  // The machine's address on the local network; "127.0.0.1" on any failure.
  static std::string get_ip();
  // The link to the web controller where it really listens: `port` as bound, and
  // for a server on every interface a LAN address of this machine.
  void show_web_controller_link(const std::string& listen_host, int port);
  // The web controller could not start: the label says so instead of linking.
  void show_web_controller_unavailable();

  // ---- errors (error_dialog.cpp) ----
  void show_error(const std::string& error_code = "UNKNOWN", const std::exception* exception = nullptr,
                  const std::optional<std::string>& additional_info = std::nullopt);
  // A rule's refusal as the dialog of its code (refusal_codes.h); any other
  // failure is thrown on.
  void show_refusal(const std::exception& refusal);
  void guarded(const std::function<void()>& command);
  void logged(const std::string& command_name, const std::function<void()>& command);

  // ---- result controls (result_controls.cpp) ----
  void team_won(int side);
  void match_reorder(const std::string& direction);
  void match_move_up();    // guarded
  void match_move_down();  // guarded
  void clear_matches_and_game_history();  // logged
  // Returns once every label pass the window asked for has ended.
  void wait_for_label_passes();

  // ---- team and match editing (team_editing.cpp, match_editing.cpp) ----
  void on_team_text_change();  // guarded
  void add_team();             // guarded
  void add_team_icon();        // each of these five runs the guarded set_team_icon
  void add_team_hero();
  void edit_team_icon();
  void edit_team_hero();
  void add_tbd_icon();
  void set_team_icon(QLabel* label);  // guarded
  void team_selected();               // guarded
  void edit_team();                   // guarded
  void confirm_delete_team();         // logged
  void delete_team();                 // guarded
  void on_match_dropdown_change();    // guarded
  void add_match();                   // guarded
  void match_selected();              // guarded
  void edit_match();                  // guarded
  void confirm_delete_match();        // logged
  void delete_match();                // guarded

  // ---- file menu, settings panels, update check (file_menu.cpp, provider_imports.cpp,
  // settings_panels.cpp, update_check.cpp) ----
  void new_tournament();  // the File menu's "New" (`new` is a C++ keyword); logged
  void open_file();       // guarded
  void recover_file();    // guarded; Open, starting in the recovery folder
  void save_file();       // guarded
  void save_state();      // guarded
  void save_as();         // guarded
  void save_as_state();   // guarded
  void export_obs_scenes();  // guarded (obs_scene_export.cpp)
  void exit_app();
  void open_github();             // logged
  void edit_tournament_config();  // guarded
  void edit_program_config();     // guarded

  // ---- OBS Studio (obs_link.cpp) ----
  // The connection the window shows in its status bar, configures from the
  // program settings and sets OBS up through; without one (tests) the settings
  // are only saved.
  void set_obs_connection(ObsConnection* obs);
  void show_obs_status(const QString& status);
  void set_up_obs();  // guarded; File → "Set up OBS", enabled while connected

  void on_team1win_click();     // logged; the button runs it bracketed with from_api
  void on_team2win_click();     // logged
  void undo_last_game();        // logged; the undo button
  void swap_red_blue();         // logged
  void force_refresh_stream();  // guarded
  void force_refresh_ui();      // logged

 protected:
  // Keeps ControlState's enabled flags equal to the four buttons the web reads.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void load_form(const std::string& form_path);
  void connect_menu_actions();
  void connect_buttons_and_lists();
  void connect_settings_buttons();
  void connect_add_panel_fields();
  void show_empty_match();
  void watch_published_buttons();
  // The window's part of every change: the views it left stale, in one fixed order.
  void on_change(const Change& change);
  // Not guarded: the command around it is.
  void refresh_views(StaleViews stale);
  void report_recovery(const StartRecovery& recovery);
  void show_obs_settings();
  // What the OBS fields of the program settings panel ask for.
  ObsSettings obs_settings_from_panel() const;
  // The shared tail of both delete flows: unticks the confirmation, turns the
  // delete button off and takes `row` out of `list`.
  void take_confirmed_row(QListWidget* list, int row, QCheckBox* confirmation, QPushButton* delete_button);
  // The delete button follows its confirmation check box.
  void follow_confirmation(const std::string& command_name, QCheckBox* confirmation, QPushButton* delete_button);
  void save_to_configured_file(bool savestate);
  void save_as_file(bool savestate);
  // Asks for a tournament file (the dialog starting in `folder`) and opens it.
  void open_chosen_file(const QString& folder);

  const InstallSettings& settings_;
  std::string resource_folder_;
  ControlState& control_state_;
  RequestRegistry& registry_;
  Dialogs& dialogs_;
  TournamentService& service_;
  ChangePipeline& pipeline_;
  int observer_id_ = -1;
  LabelPassQueue& label_passes_;  // main's; the window only waits for it
  const Logger log_;
  ErrorDialog error_dialog_;
  std::unique_ptr<ImportPanel> imports_;
  std::unique_ptr<UpdateNotice> update_notice_;
  std::function<void()> clean_end_;
  ObsConnection* obs_ = nullptr;
  QLabel* obs_status_label_ = nullptr;
  // The form's texts for the current match while there is none.
  struct EmptyMatchTexts {
    QString blue, red, first_score, second_score, best_of;
  } empty_match_texts_;
  // Every text of the win buttons and side labels goes through these (children
  // of their widgets), so a long name stays readable.
  TextFit* win_texts_[2] = {};
  TextFit* blue_text_ = nullptr;
  TextFit* red_text_ = nullptr;
};
