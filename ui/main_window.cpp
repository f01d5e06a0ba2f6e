#include "ui/ui.h"

#include "ui/combo_choice.h"
#include "ui/import_panel.h"
#include "ui/update_notice.h"

#include "app/config.h"
#include "app/control_state.h"
#include "base/logger.h"
#include "app/change.h"
#include "app/change_pipeline.h"
#include "app/request_registry.h"
#include "app/tournament_service.h"
#include "app/tournament_file.h"
#include "engine/tournament.h"
#include "engine/uuid.h"
#include "stream/label_pass_queue.h"
#include "ui/refusal_codes.h"
#include "ui/text_fit.h"
#include "ui/web_controller_address.h"
#include "ui/widget_values.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QUiLoader>

#include <atomic>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace {

QString text_of(long long number) { return QString::number(number); }

const Team& first_of(const std::vector<Team>& teams) { return teams.at(0); }
const Team& second_of(const std::vector<Team>& teams) { return teams.at(1); }

QString match_title(const std::vector<Team>& teams) {
  return QString::fromStdString(first_of(teams).get_name() + " vs " + second_of(teams).get_name());
}

QString schedule_row_text(const Match& match, const std::vector<Team>& teams) {
  return match_title(teams) + ", " + text_of(match.scores[0]) + "-" + text_of(match.scores[1]) + ", BO" +
         text_of(match.best_of);
}

// Every field of the tournament, for the log.
std::string describe(const Tournament& tournament) {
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

bool names_regular_file(const Json& value) {
  if (!value.is_string()) return false;
  std::error_code error;
  return std::filesystem::is_regular_file(value.get<std::string>(), error);
}

}  // namespace

// ---- construction ----

Ui::Ui(Config& loaded_config, Tournament& tournament, const InstallSettings& settings,
       const std::string& resource_folder, ControlState& control_state, RequestRegistry& registry,
       Dialogs& dialogs, TournamentService& service, ChangePipeline& pipeline, LabelPassQueue& label_passes,
       Logger log, QWidget* parent)
    : QMainWindow(parent),
      config(loaded_config),
      tournament(tournament),
      settings_(settings),
      resource_folder_(resource_folder),
      control_state_(control_state),
      registry_(registry),
      dialogs_(dialogs),
      service_(service),
      pipeline_(pipeline),
      label_passes_(label_passes),
      log_(std::move(log)),
      error_dialog_(dialogs, settings, log_) {
  load_form(resource_folder_ + "/static/form.ui");
  form = FormWidgets::find_in(this);
  empty_match_texts_ = {form.blue_label->text(), form.red_label->text(), form.team1_score_label->text(),
                        form.team2_score_label->text(), form.best_of_count_label->text()};
  win_texts_[0] = new TextFit(form.team1_win_button);
  win_texts_[1] = new TextFit(form.team2_win_button);
  blue_text_ = new TextFit(form.blue_label);
  red_text_ = new TextFit(form.red_label);
  show();
  boldfont.setBold(true);
  strikefont.setStrikeOut(true);
  italicfont.setItalic(true);
  setWindowIcon(QIcon(QString::fromStdString(resource_folder_ + "/static/qorvi.ico")));
  watch_published_buttons();
  imports_ = std::make_unique<ImportPanel>(*this, *form.actionOpenFromChallonge, *form.actionOpenfromFACEIT, config,
                                           settings_, dialogs_, service_, error_dialog_, log_);
  update_notice_ = std::make_unique<UpdateNotice>(*statusBar(), config, settings_, service_, error_dialog_);
  observer_id_ = pipeline_.add_observer([this](const Change& change) { on_change(change); });
}

Ui::~Ui() {
  // The workers end first: a finished import must not reach a window half gone.
  imports_.reset();
  update_notice_.reset();
  pipeline_.remove_observer(observer_id_);
  label_passes_.wait_until_written();
}

// The form is a QMainWindow of its own: its central widget, menu bar, status bar
// and actions move into this window, which is the one the program keeps.
void Ui::load_form(const std::string& form_path) {
  QFile file(QString::fromStdString(form_path));
  if (!file.open(QIODevice::ReadOnly)) {
    throw std::runtime_error("Cannot open the window's form " + form_path + ": " + file.errorString().toStdString());
  }
  QUiLoader loader;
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

void Ui::watch_published_buttons() {
  for (QPushButton* button : {form.team1_win_button, form.team2_win_button, form.swap_button, form.undo_button}) {
    button->installEventFilter(this);
  }
  control_state_.team1_win_enabled.store(form.team1_win_button->isEnabled());
  control_state_.team2_win_enabled.store(form.team2_win_button->isEnabled());
  control_state_.swap_enabled.store(form.swap_button->isEnabled());
  control_state_.undo_enabled.store(form.undo_button->isEnabled());
}

bool Ui::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::EnabledChange) {
    const std::pair<QPushButton*, std::atomic<bool>*> published[] = {
        {form.team1_win_button, &control_state_.team1_win_enabled},
        {form.team2_win_button, &control_state_.team2_win_enabled},
        {form.swap_button, &control_state_.swap_enabled},
        {form.undo_button, &control_state_.undo_enabled},
    };
    for (const auto& [button, enabled] : published) {
      if (watched == button) enabled->store(button->isEnabled());
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void Ui::set_import_timeouts(HttpTimeouts timeouts) { imports_->set_timeouts(timeouts); }

void Ui::set_version_check_timeouts(HttpTimeouts timeouts) { update_notice_->set_timeouts(timeouts); }

bool Ui::background_work_running() const { return imports_->running() || update_notice_->running(); }

bool Ui::swapstate() const { return service_.swapped(); }

// ---- set-up ----

void Ui::setup(const StartRecovery& recovery) {
  guarded([this, &recovery] {
    // main loaded the recovery file or the kept copy instead
    if (recovery.outcome == StartRecovery::Outcome::recovered || recovery.outcome == StartRecovery::Outcome::reopened) {
      return;
    }
    const Json* openfile = config.values().contains("openfile") ? &config.values()["openfile"] : nullptr;
    if (openfile && names_regular_file(*openfile)) {
      service_.load_at_start(openfile->get<std::string>());
    } else {
      save_file();
    }
  });
  guarded([this] { log_.debug(describe(tournament)); });
  force_refresh_stream();
  connect_menu_actions();
  connect_buttons_and_lists();
  connect_settings_buttons();
  guarded([this] { disable_move_buttons(); });
  guarded([this] { populate_teams(); });
  guarded([this] { populate_matches(); });
  guarded([this] { update_schedule(); });
  guarded([this] { update_standings(); });
  guarded([this] { refresh_team_win_labels(); });
  guarded([this] { set_button_states(); });
  set_config_ui();
  // Once only: a refresh must not undo a tick the operator has not applied yet.
  form.autolive_changes_checkbox->setChecked(config.auto_write_to_stream());
  show_obs_settings();
  update_notice_->check();
  for (QComboBox* team_choice : {form.add_match_team1_dropdown, form.add_match_team2_dropdown,
                                 form.edit_match_team1_dropdown, form.edit_match_team2_dropdown}) {
    team_choice->setCurrentIndex(-1);
  }
  for (QLabel* picture : {form.add_team_icon_label, form.add_team_hero_label, form.edit_team_icon_label,
                          form.edit_team_hero_label, form.edit_tbd_team_icon_current_icon}) {
    set_filename_marker(picture, std::nullopt);
  }
  form.team1_final_score_field->setEnabled(false);
  form.team2_final_score_field->setEnabled(false);
  connect_add_panel_fields();
  report_recovery(recovery);
  // The loaded tournament is the run's first: recorded like any other load.
  logged("setup", [this] { service_.loaded(); });
}

void Ui::report_recovery(const StartRecovery& recovery) {
  // Named as the File menu names it, so the operator finds the entry.
  const QString keep_them = "; " + form.actionSaveState->text().remove('&') + " keeps them";
  switch (recovery.outcome) {
    case StartRecovery::Outcome::recovered:
      statusBar()->showMessage("Recovered the results of the last run" + keep_them);
      break;
    case StartRecovery::Outcome::reopened:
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

void Ui::connect_menu_actions() {
  const std::pair<QAction*, void (Ui::*)()> actions[] = {
      {form.actionNew, &Ui::new_tournament},     {form.actionOpen, &Ui::open_file},
      {form.actionRecover, &Ui::recover_file},
      {form.actionSave, &Ui::save_file},         {form.actionSaveAs, &Ui::save_as},
      {form.actionSaveAsState, &Ui::save_as_state}, {form.actionSaveState, &Ui::save_state},
      {form.actionExit, &Ui::exit_app},          {form.actionHelp, &Ui::open_github},
      {form.actionExportObsSceneCollection, &Ui::export_obs_scenes},
      {form.actionSetUpObs, &Ui::set_up_obs},
  };
  for (const auto& [action, command] : actions) {
    connect(action, &QAction::triggered, this, [this, command = command] { (this->*command)(); });
  }
}

void Ui::connect_buttons_and_lists() {
  auto on_click = [this](QAbstractButton* button, void (Ui::*command)()) {
    connect(button, &QAbstractButton::clicked, this, [this, command] { (this->*command)(); });
  };
  auto on_selection = [this](QListWidget* list, void (Ui::*command)()) {
    connect(list, &QListWidget::itemSelectionChanged, this, [this, command] { (this->*command)(); });
  };
  // The window's own win buttons run under the request id reserved for them.
  connect(form.team1_win_button, &QPushButton::clicked, this,
          [this] { registry_.from_api([this] { on_team1win_click(); })(nil_uuid()); });
  connect(form.team2_win_button, &QPushButton::clicked, this,
          [this] { registry_.from_api([this] { on_team2win_click(); })(nil_uuid()); });
  on_click(form.refresh_ui_button, &Ui::force_refresh_ui);
  on_click(form.refresh_stream_button, &Ui::force_refresh_stream);
  on_click(form.add_team_button, &Ui::add_team);
  on_click(form.add_team_icon_button, &Ui::add_team_icon);
  on_click(form.add_team_hero_button, &Ui::add_team_hero);
  on_click(form.edit_team_button, &Ui::edit_team);
  on_click(form.edit_team_icon_button, &Ui::edit_team_icon);
  on_click(form.edit_team_hero_button, &Ui::edit_team_hero);
  on_selection(form.team_list_widget, &Ui::team_selected);
  on_click(form.delete_team_button, &Ui::delete_team);
  on_click(form.delete_team_confirm_checkbox, &Ui::confirm_delete_team);
  on_selection(form.match_list_widget, &Ui::match_selected);
  on_click(form.add_match_button, &Ui::add_match);
  on_click(form.edit_match_button, &Ui::edit_match);
  on_click(form.delete_match_button, &Ui::delete_match);
  on_click(form.delete_match_confirm_checkbox, &Ui::confirm_delete_match);
  on_click(form.match_move_up_button, &Ui::match_move_up);
  on_click(form.match_move_down_button, &Ui::match_move_down);
  on_click(form.clear_matches_button, &Ui::clear_matches_and_game_history);
  on_click(form.swap_button, &Ui::swap_red_blue);
  on_click(form.undo_button, &Ui::undo_last_game);
  form.undo_button->setEnabled(false);
}

void Ui::connect_settings_buttons() {
  connect(form.save_tournament_config_button, &QPushButton::clicked, this, [this] { edit_tournament_config(); });
  connect(form.save_program_config_button, &QPushButton::clicked, this, [this] { edit_program_config(); });
  connect(form.edit_tbd_team_icon_select_button, &QPushButton::clicked, this, [this] { add_tbd_icon(); });
}

// Connected last, so the combo box changes made earlier in set-up do not run the handler.
void Ui::connect_add_panel_fields() {
  for (QLineEdit* field : {form.add_team_name_field, form.add_team_tricode_field}) {
    connect(field, &QLineEdit::textChanged, this, [this] { on_team_text_change(); });
  }
  for (QComboBox* choice : {form.add_match_team1_dropdown, form.add_match_team2_dropdown,
                            form.add_match_bestof_dropdown}) {
    connect(choice, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { on_match_dropdown_change(); });
  }
}

void Ui::show_web_controller_link(const std::string& listen_host, int port) {
  const std::string host = web_controller_host(listen_host, get_ip(), lan_ipv4_addresses());
  const QString shown = QString::fromStdString("http://" + host + ":" + std::to_string(port));
  QLabel* link = form.web_controller_label;
  link->setTextFormat(Qt::RichText);
  link->setTextInteractionFlags(Qt::TextBrowserInteraction);
  link->setOpenExternalLinks(true);
  link->setText("<a href=\"" + shown + "/\">" + shown + "</a>");
}

void Ui::show_web_controller_unavailable() {
  form.web_controller_label->setTextFormat(Qt::PlainText);
  form.web_controller_label->setText("not running");
}

// ---- refresh operations ----

void Ui::populate_teams() {
  form.team_list_widget->clear();
  for (QComboBox* team_choice : {form.add_match_team1_dropdown, form.add_match_team2_dropdown,
                                 form.edit_match_team1_dropdown, form.edit_match_team2_dropdown}) {
    team_choice->clear();
  }
  for (const auto& [id, team] : tournament.teams) {
    if (id != PLACEHOLDER_ID) add_team_to_ui(team);
  }
  add_team_to_ui(tournament.placeholder_team, false);
  reset_dropdowns();
}

void Ui::add_team_to_ui(const Team& team, bool selectable) {
  auto* row = new QListWidgetItem(QString::fromStdString(team.get_display_name()));
  set_row_id(row, team.id);
  if (!selectable) {
    row->setFont(italicfont);
    row->setFlags(row->flags() & ~Qt::ItemIsSelectable);
  }
  form.team_list_widget->addItem(row);
  const QString tricode = QString::fromStdString(team.get_tricode());
  for (QComboBox* team_choice : {form.add_match_team1_dropdown, form.add_match_team2_dropdown,
                                 form.edit_match_team1_dropdown, form.edit_match_team2_dropdown}) {
    team_choice->addItem(tricode);
  }
}

void Ui::populate_matches() {
  // A rebuilt list has no selection, and clearing it does not say so.
  form.match_list_widget->clear();
  form.edit_match_button->setEnabled(false);
  form.schedule_list_widget->clear();
  for (const std::string& match_id : tournament.schedule) {
    const Match match = tournament.get_match(match_id);
    const std::vector<Team> teams = tournament.get_teams_from_match_id(match_id);
    auto* match_row = new QListWidgetItem(match_title(teams) + ", BO" + text_of(match.best_of));
    set_row_id(match_row, match_id);
    form.match_list_widget->addItem(match_row);
    auto* schedule_row = new QListWidgetItem(schedule_row_text(match, teams));
    schedule_row->setFlags(schedule_row->flags() & ~Qt::ItemIsSelectable);
    form.schedule_list_widget->addItem(schedule_row);
  }
  reset_dropdowns();
}

void Ui::update_schedule() {
  const long long length = static_cast<long long>(tournament.schedule.size());
  const long long current = tournament.current_match;
  for (long long position = 0; position < length; ++position) {
    const Match match = tournament.get_match(tournament.schedule[position]);
    const std::vector<Team> teams = {tournament.get_team(match.teams.at(0)), tournament.get_team(match.teams.at(1))};
    QListWidgetItem* row = form.schedule_list_widget->item(static_cast<int>(position));
    if (!row) throw std::logic_error("The schedule list has fewer rows than the schedule.");
    row->setText(schedule_row_text(match, teams));
    row->setFont(position == current ? boldfont : match.finished ? strikefont : normalfont);
  }
  if (current < length) {
    const Match match = tournament.get_current_match();
    form.best_of_count_label->setText(text_of(match.best_of));
    form.team1_score_label->setText(text_of(match.scores[0]));
    form.team2_score_label->setText(text_of(match.scores[1]));
  }
  if (length > 0 && current < length - 1) {
    const std::vector<Team> next = tournament.get_teams_from_scheduleid(current + 1);
    form.up_next_match->setText(
        QString::fromStdString(first_of(next).get_tricode() + " vs " + second_of(next).get_tricode()));
  } else {
    form.up_next_match->setText("nothing, go home");
  }
}

void Ui::update_standings() {
  form.standings_list_widget->clear();
  for (const auto& [team_id, points] : tournament.get_standings()) {
    const Team team = tournament.get_team(team_id);
    auto* row = new QListWidgetItem(QString::fromStdString(team.get_name()) + ": " + text_of(points));
    row->setFlags(row->flags() & ~Qt::ItemIsSelectable);
    form.standings_list_widget->addItem(row);
  }
}

void Ui::reset_dropdowns() {
  const QString best_of = text_of(tournament.get_default_best_of());
  form.add_match_team1_dropdown->setCurrentIndex(-1);
  form.add_match_team2_dropdown->setCurrentIndex(-1);
  select_by_text(form.add_match_bestof_dropdown, best_of);
  form.edit_match_team1_dropdown->setCurrentIndex(-1);
  form.edit_match_team2_dropdown->setCurrentIndex(-1);
  select_by_text(form.edit_match_bestof_dropdown, best_of);
}

// The buttons and side labels show the `name` field as stored (not get_name), so a
// team with only a tricode gives " Win" and "Blue: ".
void Ui::refresh_team_win_labels() {
  if (service_.win_block() == ResultsDesk::WinBlock::no_matches) {
    show_empty_match();
    return;
  }
  const long long current = tournament.current_match;
  if (current >= static_cast<long long>(tournament.schedule.size())) return;
  const std::vector<Team> teams = tournament.get_teams_from_scheduleid(current);
  const QString first = QString::fromStdString(first_of(teams).name);
  const QString second = QString::fromStdString(second_of(teams).name);
  win_texts_[0]->set_text(first + " Win");
  win_texts_[1]->set_text(second + " Win");
  blue_text_->set_text("Blue: " + (swapstate() ? second : first));
  red_text_->set_text("Red: " + (swapstate() ? first : second));
}

// Without a match (a new or empty tournament) the labels show what the form
// shows for one, not the names and scores of the tournament before.
void Ui::show_empty_match() {
  blue_text_->set_text(empty_match_texts_.blue);
  red_text_->set_text(empty_match_texts_.red);
  form.team1_score_label->setText(empty_match_texts_.first_score);
  form.team2_score_label->setText(empty_match_texts_.second_score);
  form.best_of_count_label->setText(empty_match_texts_.best_of);
}

void Ui::set_team_win_buttons_enabled(bool new_state) {
  form.team1_win_button->setEnabled(new_state);
  form.team2_win_button->setEnabled(new_state);
}

// What is allowed comes from the service; the window only shows it.
void Ui::set_button_states() {
  const CommandsAllowed allowed = service_.allowed();
  form.undo_button->setEnabled(allowed.undo);
  form.swap_button->setEnabled(allowed.swap);
  set_team_win_buttons_enabled(allowed.win);
  switch (service_.win_block()) {
    case ResultsDesk::WinBlock::no_matches:
      win_texts_[0]->set_text("No Matches Configured");
      win_texts_[1]->set_text("No Matches Configured");
      break;
    case ResultsDesk::WinBlock::placeholder_plays:
      win_texts_[0]->set_text("Can't progress with TBD team");
      win_texts_[1]->set_text("Please select a real team");
      break;
    case ResultsDesk::WinBlock::none:
    case ResultsDesk::WinBlock::all_played:
      break;
  }
}

void Ui::disable_move_buttons() {
  form.match_move_up_button->setEnabled(false);
  form.match_move_down_button->setEnabled(false);
}

void Ui::set_config_ui() {
  guarded([this] {
    form.points_on_win_spinbox->setValue(tournament.get_points_config("win"));
    form.points_on_tie_spinbox->setValue(tournament.get_points_config("tie"));
    form.points_on_loss_spinbox->setValue(tournament.get_points_config("loss"));
    select_by_text(form.default_best_of_combobox, text_of(tournament.get_default_best_of()));
    const Team placeholder = tournament.get_placeholder_team();
    if (!placeholder.logo_small.empty()) {
      form.edit_tbd_team_icon_current_icon->setText(base_name(QString::fromStdString(placeholder.logo_small)));
    }
  });
}

// Only redraws: nothing changed, so nothing is recorded.
void Ui::force_refresh_ui() {
  logged("force_refresh_ui", [this] { service_.refresh_views(); });
}

// A replacement's views are drawn under logged(): a view that cannot be drawn
// does not undo the load, and the command around it goes on.
void Ui::on_change(const Change& change) {
  if (includes(change.stale, StaleViews::replaced)) {
    logged("force_refresh_ui", [this, &change] { refresh_views(change.stale); });
  } else {
    refresh_views(change.stale);
  }
}

// The labels are not the window's: the pipeline asked for them before this runs.
void Ui::refresh_views(StaleViews stale) {
  if (includes(stale, StaleViews::teams)) populate_teams();
  if (includes(stale, StaleViews::matches)) populate_matches();
  if (includes(stale, StaleViews::schedule)) update_schedule();
  if (includes(stale, StaleViews::standings)) update_standings();
  if (includes(stale, StaleViews::current_match)) {
    refresh_team_win_labels();
    set_button_states();
  }
  if (includes(stale, StaleViews::settings)) set_config_ui();
}

std::string Ui::get_ip() { return routed_ipv4_address(); }

// ---- failures ----

void Ui::show_error(const std::string& error_code, const std::exception* exception,
                    const std::optional<std::string>& additional_info) {
  error_dialog_.show_error(error_code, exception, additional_info);
}

void Ui::show_refusal(const std::exception& refusal) {
  const std::optional<std::string> code = refusal_code(refusal);
  if (!code) throw;
  show_error(*code);
}

void Ui::guarded(const std::function<void()>& command) { error_dialog_.run_guarded(command); }

void Ui::logged(const std::string& command_name, const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& failure) {
    log_.error(command_name + " failed: " + error_kind(failure) + ": " + failure.what());
  } catch (...) {
    log_.error(command_name + " failed with a failure of an unknown type.");
  }
}
