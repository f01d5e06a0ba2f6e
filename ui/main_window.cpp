#include "ui/ui.h"

#include "app/commands/change.h"
#include "app/commands/change_pipeline.h"
#include "app/persistence/config.h"
#include "app/commands/tournament_service.h"
#include "engine/tournament.h"
#include "stream/label_pass_queue.h"
#include "ui/command_guard.h"
#include "ui/crew_panel.h"
#include "ui/file_menu_panel.h"
#include "ui/follow_panel.h"
#include "ui/form_loader.h"
#include "ui/report_panel.h"
#include "ui/import_panel.h"
#include "ui/matches_panel.h"
#include "ui/obs_link_panel.h"
#include "ui/picks_panel.h"
#include "ui/results_panel.h"
#include "ui/settings_panel.h"
#include "ui/teams_panel.h"
#include "ui/update_notice.h"
#include "ui/web_controller_address.h"

#include <QEvent>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QMenuBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QVariant>

#include <filesystem>
#include <stdexcept>
#include <utility>

namespace {

// Every field of the tournament, for the log.
std::string describe(const Tournament& tournament) {
  // Teams and matches become arrays, so their map keys are left out, while pts_config and mapping
  // keep theirs as object keys. dump() without an indent puts it all on one line of the log.
  Json fields = Json::object();
  fields["teams"] = Json::array();
  for (const auto& [id, team] : tournament.teams) fields["teams"].push_back(team.to_dict(true));
  fields["matches"] = Json::array();
  for (const auto& [id, match] : tournament.matches) fields["matches"].push_back(match.to_dict(true));
  fields["schedule"] = tournament.schedule;
  fields["current_match"] = tournament.current_match;
  fields["game_history"] = Json::array();
  for (const Game& game : tournament.game_history) fields["game_history"].push_back(game.to_dict());
  fields["pts_config"] = Json::object();
  for (const auto& [result, points] : tournament.pts_config) fields["pts_config"][result] = points;
  fields["default_best_of"] = tournament.default_best_of;
  fields["placeholder_team"] = tournament.placeholder_team.to_dict(true);
  fields["blank_image"] = tournament.blank_image;
  fields["output_folder"] = tournament.output_folder;
  fields["base_dir"] = tournament.base_dir;
  fields["mapping"] = Json::object();
  for (const auto& [tricode, id] : tournament.mapping) fields["mapping"][tricode] = id;
  return "Tournament: " + fields.dump();
}

bool names_regular_file(const std::optional<std::string>& path) {
  if (!path) return false;
  std::error_code error;
  return std::filesystem::is_regular_file(*path, error);
}

}  // namespace

// ---- construction ----

Ui::Ui(Config& loaded_config, Tournament& tournament, const InstallSettings& settings,
       const std::string& resource_folder, Dialogs& dialogs, TournamentService& service, ChangePipeline& pipeline,
       LabelPassQueue& label_passes, Logger log, QWidget* parent)
    : QMainWindow(parent),
      config_(loaded_config),
      tournament_(tournament),
      service_(service),
      pipeline_(pipeline),
      label_passes_(label_passes),
      log_(std::move(log)),
      error_dialog_(dialogs, settings, log_) {
  load_form(resource_folder + "/static/form.ui");
  const PanelContext context{*this,   FormWidgets::find_in(this), service_, tournament_, dialogs, error_dialog_,
                             log_,    [this](StaleViews stale) { refresh_views(stale); }};
  results_ = std::make_unique<ResultsPanel>(context);
  teams_ = std::make_unique<TeamsPanel>(context);
  matches_ = std::make_unique<MatchesPanel>(context);
  settings_panel_ = std::make_unique<SettingsPanel>(context, config_);
  picks_ = std::make_unique<PicksPanel>(context);
  crew_ = std::make_unique<CrewPanel>(context);
  file_menu_ = std::make_unique<FileMenuPanel>(context, *statusBar(), config_, settings);
  obs_link_ = std::make_unique<ObsLinkPanel>(context, *this);
  imports_ = std::make_unique<ImportPanel>(*this, *context.form.menuFile, context.form.actionRecover, config_,
                                           settings, dialogs, service_, error_dialog_, log_);
  follow_ = std::make_unique<FollowPanel>(context, *this);
  report_ = std::make_unique<ReportPanel>(context, *this);
  update_notice_ = std::make_unique<UpdateNotice>(*statusBar(), config_, settings, service_, error_dialog_);
  show();
  setWindowIcon(QIcon(QString::fromStdString(resource_folder + "/static/qorvi.ico")));
  observer_id_ = pipeline_.add_observer([this](const Change& change) { on_change(change); });
  label_passes_.set_held_notice([this](const std::string& notice) {
    // Only the label worker calls this; the window hears of a held notice's end once.
    if (notice.empty() && !held_posted_) return;
    held_posted_ = !notice.empty();
    QMetaObject::invokeMethod(this, [this, text = QString::fromStdString(notice)] { show_held_labels(text); },
                              Qt::QueuedConnection);
  });
}

Ui::~Ui() {
  // The workers end first: a finished import must not reach a window half gone.
  imports_.reset();
  follow_.reset();
  report_.reset();
  update_notice_.reset();
  pipeline_.remove_observer(observer_id_);
  label_passes_.set_held_notice(nullptr);
  label_passes_.wait_until_written();
}

void Ui::show_held_labels(const QString& notice) {
  if (!notice.isEmpty()) {
    held_notice_ = notice;
    statusBar()->showMessage(notice);
    return;
  }
  if (statusBar()->currentMessage() == held_notice_) statusBar()->clearMessage();
  held_notice_.clear();
}

// The form is a QMainWindow of its own: its central widget, menu bar, status bar
// and actions move into this window, which is the one the program keeps.
void Ui::load_form(const std::string& form_path) {
  QFile file(QString::fromStdString(form_path));
  if (!file.open(QIODevice::ReadOnly)) {
    throw std::runtime_error("Cannot open the window's form " + form_path + ": " + file.errorString().toStdString());
  }
  FormLoader loader;
  std::unique_ptr<QWidget> loaded(loader.load(&file));
  if (!loaded) {
    throw std::runtime_error("Cannot build the window from " + form_path + ": " + loader.errorString().toStdString());
  }
  auto* loaded_window = qobject_cast<QMainWindow*>(loaded.get());
  if (!loaded_window) {
    setCentralWidget(loaded.release());
    return;
  }
  for (QAction* action : loaded_window->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
    action->setParent(this);
  }
  setMenuBar(loaded_window->menuBar());
  if (QStatusBar* status_bar = loaded_window->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly)) {
    setStatusBar(status_bar);
  }
  setCentralWidget(loaded_window->takeCentralWidget());
  setWindowTitle(loaded_window->windowTitle());
  setStyleSheet(loaded_window->styleSheet());
  resize(loaded_window->size());
}

// ---- set-up ----

void Ui::setup(const StartRecovery& recovery) {
  guarded([this, &recovery] {
    // main loaded the recovery file or the kept copy instead
    if (recovery.outcome == StartRecovery::Outcome::recovered || recovery.outcome == StartRecovery::Outcome::reopened) {
      return;
    }
    const std::optional<std::string> openfile = config_.open_file();
    if (names_regular_file(openfile)) {
      service_.load_at_start(*openfile);
    } else {
      // The first start writes the empty file it will open next time; no notice.
      service_.save(std::nullopt, false);
    }
  });
  guarded([this] { log_.debug(describe(tournament_)); });
  results_->force_refresh_stream();
  file_menu_->connect_actions();
  obs_link_->connect_actions();
  results_->connect_buttons();
  teams_->connect_buttons();
  matches_->connect_buttons();
  settings_panel_->connect_buttons();
  guarded([this] { matches_->disable_move_buttons(); });
  guarded([this] { populate_teams(); });
  guarded([this] { matches_->show_matches(); });
  guarded([this] { results_->rebuild_schedule_rows(); });
  guarded([this] { results_->update_schedule(); });
  guarded([this] { results_->update_standings(); });
  guarded([this] { results_->refresh_team_win_labels(); });
  guarded([this] { results_->set_button_states(); });
  settings_panel_->set_config_ui();
  settings_panel_->show_saved_settings();
  update_notice_->check();
  matches_->clear_team_choices();
  teams_->clear_pictures();
  const FormWidgets form = FormWidgets::find_in(this);
  form.team1_final_score_field->setEnabled(false);
  form.team2_final_score_field->setEnabled(false);
  teams_->connect_fields();
  matches_->connect_fields();
  report_recovery(recovery);
  // The loaded tournament is the run's first: recorded like any other load.
  run_logged(log_, "setup", [this] { service_.loaded(); });
}

void Ui::report_recovery(const StartRecovery& recovery) {
  // Named as the File menu names it, so the operator finds the entry.
  const QString keep_them = "; " + FormWidgets::find_in(this).actionSaveState->text().remove('&') + " keeps them";
  // Only the outcomes whose results are now in the tournament get the hint about saving;
  // unreadable gives its reason, and none leaves the status bar as it is. The '&' that marks a
  // menu shortcut is removed for the hint: an entry "Save &state" would read "Save state keeps
  // them".
  switch (recovery.outcome) {
    case StartRecovery::Outcome::recovered:
      statusBar()->showMessage("Recovered the results of the last run" + keep_them);
      break;
    case StartRecovery::Outcome::reopened:
      // Only the file name is taken from kept_copy, so a copy at some/folder/a.json is shown as
      // recovery/a.json.
      statusBar()->showMessage(
          "Opened the unsaved changes of the last run from recovery/" +
          QString::fromStdString(std::filesystem::path(recovery.kept_copy).filename().string()) + keep_them);
      break;
    case StartRecovery::Outcome::unreadable:
      statusBar()->showMessage(QString::fromStdString("The results of the last run could not be recovered: " +
                                                      recovery.reason));
      break;
    case StartRecovery::Outcome::none:
      break;
  }
}

void Ui::show_web_controller_link(const std::string& listen_host, int port) {
  const std::string host = web_controller_host(listen_host, get_ip(), lan_ipv4_addresses());
  const QString shown = QString::fromStdString("http://" + host + ":" + std::to_string(port));
  QLabel* link = FormWidgets::find_in(this).web_controller_label;
  // The plain address is kept beside the rich text, so it can be read without taking the markup
  // apart. The link target alone gets a closing slash.
  link->setProperty(kWebControllerUrlProperty, shown);
  link->setTextFormat(Qt::RichText);
  link->setTextInteractionFlags(Qt::TextBrowserInteraction);
  link->setOpenExternalLinks(true);
  link->setText("<a href=\"" + shown + "/\">" + shown + "</a>");
  settings_panel_->set_controller_url(shown);
}

void Ui::show_web_controller_unavailable() {
  QLabel* link = FormWidgets::find_in(this).web_controller_label;
  // An invalid QVariant removes a dynamic property, so no earlier address stays on the label.
  link->setProperty(kWebControllerUrlProperty, QVariant());
  link->setTextFormat(Qt::PlainText);
  link->setText("not running");
}

std::string Ui::get_ip() { return routed_ipv4_address(); }

void Ui::set_obs_connection(ObsConnection* obs) {
  obs_link_->set_obs_connection(obs);
}

void Ui::set_bracket_follower(BracketFollower* follower) { follow_->set_follower(follower); }

void Ui::set_result_reporter(ResultReporter* reporter) { report_->set_reporter(reporter); }

void Ui::set_import_timeouts(HttpTimeouts timeouts) { imports_->set_timeouts(timeouts); }

void Ui::set_version_check_timeouts(HttpTimeouts timeouts) { update_notice_->set_timeouts(timeouts); }

bool Ui::background_work_running() const { return imports_->running() || update_notice_->running(); }

void Ui::wait_for_label_passes() { label_passes_.wait_until_written(); }

// ---- changes ----

// A replacement's views are drawn under run_logged(): a view that cannot be drawn
// does not undo the load, and the command around it goes on.
void Ui::on_change(const Change& change) {
  if (includes(change.stale, StaleViews::replaced)) {
    run_logged(log_, "force_refresh_ui", [this, &change] { refresh_views(change.stale); });
  } else {
    // Not caught here: a view that throws passes its exception on to the pipeline that called this
    // observer.
    refresh_views(change.stale);
  }
}

// The labels are not the window's: the pipeline asked for them before this runs.
void Ui::refresh_views(StaleViews stale) {
  if (!views_on_screen()) {
    held_back_ = held_back_ | stale;
    return;
  }
  teams_->show(stale);
  matches_->show(stale);
  results_->show(stale);
  settings_panel_->show(stale);
  picks_->show(stale);
  crew_->show(stale);
}

bool Ui::views_on_screen() const { return isVisible() && !isMinimized(); }

void Ui::catch_up() {
  if (held_back_ == StaleViews::none || !views_on_screen()) return;
  const StaleViews stale = std::exchange(held_back_, StaleViews::none);
  run_logged(log_, "force_refresh_ui", [this, stale] { refresh_views(stale); });
}

void Ui::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) catch_up();
}

void Ui::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  catch_up();
}

// ---- failures ----

void Ui::show_error(const std::string& error_code, const std::exception* exception,
                    const std::optional<std::string>& additional_info) {
  error_dialog_.show_error(error_code, exception, additional_info);
}

void Ui::guarded(const std::function<void()>& command) { error_dialog_.run_guarded(command); }

// ---- the panels' commands ----

bool Ui::swapstate() const { return service_.swapped(); }
const std::optional<std::string>& Ui::selected_team() const { return teams_->selected_team(); }
const std::optional<std::string>& Ui::selected_match() const { return matches_->selected_match(); }
void Ui::on_team1win_click() { results_->on_team1win_click(); }
void Ui::on_team2win_click() { results_->on_team2win_click(); }
void Ui::undo_last_game() { results_->undo_last_game(); }
void Ui::swap_red_blue() { results_->swap_red_blue(); }
void Ui::match_move_up() { matches_->match_move_up(); }
void Ui::match_move_down() { matches_->match_move_down(); }
void Ui::force_refresh_stream() { results_->force_refresh_stream(); }
void Ui::force_refresh_ui() { results_->force_refresh_ui(); }
void Ui::add_team() { teams_->add_team(); }
void Ui::edit_team() { teams_->edit_team(); }
void Ui::delete_team() { teams_->delete_team(); }
void Ui::add_match() { matches_->add_match(); }
void Ui::delete_match() { matches_->delete_match(); }
void Ui::exit_app() { file_menu_->exit_app(); }
void Ui::set_button_states() { results_->set_button_states(); }
void Ui::disable_move_buttons() { matches_->disable_move_buttons(); }
void Ui::set_config_ui() { settings_panel_->set_config_ui(); }

void Ui::set_device_registry(DeviceRegistry& devices) { settings_panel_->set_device_registry(devices); }

void Ui::populate_teams() {
  // The list is filled before the dropdowns: a dropdown index is turned into a team by reading the
  // same row of the list, so the two have to match.
  teams_->show_teams();
  matches_->show_team_choices();
}
