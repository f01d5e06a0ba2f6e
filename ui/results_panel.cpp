#include "ui/results_panel.h"

#include "app/commands/tournament_service.h"
#include "engine/tournament.h"
#include "ui/changing_rows_delegate.h"
#include "ui/command_guard.h"
#include "ui/error_dialog.h"
#include "ui/list_rows.h"
#include "ui/text_fit.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>

#include <stdexcept>
#include <utility>

namespace {

QString text_of(long long number) { return QString::number(number); }

// at() makes a list with fewer than two teams throw instead of reading past its end.
const Team& first_of(const std::vector<Team>& teams) { return teams.at(0); }
const Team& second_of(const std::vector<Team>& teams) { return teams.at(1); }

// Read in place: the panel runs on the GUI thread, which alone changes the store.
QString schedule_row_text(const Tournament& tournament, const Match& match) {
  const Team& first = tournament.team_record(match.teams.at(0));
  const Team& second = tournament.team_record(match.teams.at(1));
  return QString::fromStdString(first.get_name() + " vs " + second.get_name()) + ", " + text_of(match.scores[0]) +
         "-" + text_of(match.scores[1]) + ", BO" + text_of(match.best_of);
}

}  // namespace

ResultsPanel::ResultsPanel(PanelContext context) : context_(std::move(context)) {
  empty_match_texts_ = {form_.blue_label->text(), form_.red_label->text(), form_.team1_score_label->text(),
                        form_.team2_score_label->text(), form_.best_of_count_label->text()};
  win_texts_[0] = new TextFit(form_.team1_win_button);
  win_texts_[1] = new TextFit(form_.team2_win_button);
  blue_text_ = new TextFit(form_.blue_label);
  red_text_ = new TextFit(form_.red_label);
  bold_font_.setBold(true);
  strike_font_.setStrikeOut(true);
  for (QListWidget* list : {form_.schedule_list_widget, form_.standings_list_widget}) {
    list->setItemDelegate(new ChangingRowsDelegate(list));
  }
}

void ResultsPanel::connect_buttons() {
  connect(form_.team1_win_button, &QPushButton::clicked, this, [this] { on_team1win_click(); });
  connect(form_.team2_win_button, &QPushButton::clicked, this, [this] { on_team2win_click(); });
  connect(form_.refresh_ui_button, &QPushButton::clicked, this, [this] { force_refresh_ui(); });
  connect(form_.refresh_stream_button, &QPushButton::clicked, this, [this] { force_refresh_stream(); });
  connect(form_.clear_matches_button, &QPushButton::clicked, this, [this] { clear_matches_and_game_history(); });
  connect(form_.swap_button, &QPushButton::clicked, this, [this] { swap_red_blue(); });
  connect(form_.undo_button, &QPushButton::clicked, this, [this] { undo_last_game(); });
  form_.undo_button->setEnabled(false);
}

// ---- commands ----

void ResultsPanel::on_team1win_click() {
  run_logged(context_.log, "on_team1win_click", [this] { team_won(0); });
}

void ResultsPanel::on_team2win_click() {
  run_logged(context_.log, "on_team2win_click", [this] { team_won(1); });
}

// The labels are written by the label worker, so the GUI thread is free again
// at once; the service logs the game.
void ResultsPanel::team_won(int side) { context_.service.win(side); }

void ResultsPanel::swap_red_blue() {
  run_logged(context_.log, "swap_red_blue", [this] { context_.service.swap_sides(); });
}

void ResultsPanel::undo_last_game() {
  run_logged(context_.log, "undo_last_game", [this] { context_.service.undo(); });
}

void ResultsPanel::clear_matches_and_game_history() {
  run_logged(context_.log, "clear_matches_and_game_history", [this] { context_.service.clear_results(); });
}

// The pass reads the side swap only once it holds the label writer's lock, so a
// pass that waited behind another one still shows the sides of the moment it writes.
void ResultsPanel::force_refresh_stream() {
  context_.errors.run_guarded([this] { context_.service.refresh_labels(); });
}

// Only redraws: nothing changed, so nothing is recorded.
void ResultsPanel::force_refresh_ui() {
  run_logged(context_.log, "force_refresh_ui", [this] { context_.service.refresh_views(); });
}

// ---- views ----

void ResultsPanel::show(StaleViews stale) {
  // Rows are rebuilt before they are updated: update_schedule needs a row for every scheduled
  // match and throws when one is lacking. A rebuild alone leaves the fonts plain; bold and
  // strike-out come from the update.
  if (includes(stale, StaleViews::matches)) rebuild_schedule_rows();
  if (includes(stale, StaleViews::schedule)) update_schedule();
  if (includes(stale, StaleViews::standings)) update_standings();
  if (includes(stale, StaleViews::current_match)) {
    // Labels go before button states, because set_button_states may replace the "Win" texts
    // written here with the reason why no win can be recorded.
    refresh_team_win_labels();
    set_button_states();
  }
}

void ResultsPanel::rebuild_schedule_rows() {
  const Tournament& tournament = context_.tournament;
  QStringList rows;
  for (const std::string& match_id : tournament.schedule) {
    rows << schedule_row_text(tournament, tournament.match_record(match_id));
  }
  show_plain_rows(form_.schedule_list_widget, rows);
  schedule_rows_.clear();
}

void ResultsPanel::update_schedule() {
  const Tournament& tournament = context_.tournament;
  const long long length = static_cast<long long>(tournament.schedule.size());
  const long long current = tournament.current_match;
  schedule_rows_.resize(static_cast<std::size_t>(length));
  // The current row first: the bold row is often the widest, and the list keeps
  // its layout while the widest row stays as wide.
  const auto show_row = [&](long long position) {
    const Match& match = tournament.match_record(tournament.schedule[position]);
    QListWidgetItem* row = form_.schedule_list_widget->item(static_cast<int>(position));
    if (!row) throw std::logic_error("The schedule list has fewer rows than the schedule.");
    ScheduleRowShown shown{tournament.team_record(match.teams.at(0)).get_name(),
                           tournament.team_record(match.teams.at(1)).get_name(), match.scores, match.best_of,
                           position == current ? &bold_font_ : match.finished ? &strike_font_ : &normal_font_};
    ScheduleRowShown& before = schedule_rows_[static_cast<std::size_t>(position)];
    if (shown == before) return;
    row->setText(schedule_row_text(tournament, match));
    row->setFont(*shown.font);
    before = std::move(shown);
  };
  if (current >= 0 && current < length) show_row(current);
  for (long long position = 0; position < length; ++position) {
    if (position != current) show_row(position);
  }
  keep_current_match_in_view();
  if (current < length) {
    const Match match = tournament.get_current_match();
    form_.best_of_count_label->setText(text_of(match.best_of));
    form_.team1_score_label->setText(text_of(match.scores[0]));
    form_.team2_score_label->setText(text_of(match.scores[1]));
  }
  if (length > 0 && current < length - 1) {
    const std::vector<Team> next = tournament.get_teams_from_scheduleid(current + 1);
    form_.up_next_match->setText(
        QString::fromStdString(first_of(next).get_tricode() + " vs " + second_of(next).get_tricode()));
  } else {
    form_.up_next_match->setText("nothing, go home");
  }
}

// The match after it comes into view first, so the current one shows with what follows.
void ResultsPanel::keep_current_match_in_view() {
  QListWidget* list = form_.schedule_list_widget;
  const int current = static_cast<int>(context_.tournament.current_match);
  if (current < 0 || current >= list->count()) return;
  if (QListWidgetItem* next = list->item(current + 1)) list->scrollToItem(next);
  list->scrollToItem(list->item(current));
}

void ResultsPanel::update_standings() {
  const Tournament& tournament = context_.tournament;
  QStringList rows;
  for (const auto& [team_id, points] : tournament.get_standings()) {
    rows << QString::fromStdString(tournament.get_team(team_id).get_name()) + ": " + text_of(points);
  }
  show_plain_rows(form_.standings_list_widget, rows);
}

// The buttons and side labels show the `name` field as stored (not get_name), so a
// team with only a tricode gives " Win" and "Blue: ".
void ResultsPanel::refresh_team_win_labels() {
  const TournamentService& service = context_.service;
  // Checked before the position, so an empty tournament resets the labels instead of keeping the
  // old names.
  if (service.win_block() == ResultsDesk::WinBlock::no_matches) {
    show_empty_match();
    return;
  }
  const Tournament& tournament = context_.tournament;
  const long long current = tournament.current_match;
  // Past the end there is no match to name, so the labels stay as they were for the last one.
  if (current >= static_cast<long long>(tournament.schedule.size())) return;
  const std::vector<Team> teams = tournament.get_teams_from_scheduleid(current);
  const QString first = QString::fromStdString(first_of(teams).name);
  const QString second = QString::fromStdString(second_of(teams).name);
  // Only the colours follow the swap; the win buttons stay with their teams. With A against B
  // swapped, the buttons still read "A Win" and "B Win" while blue shows B.
  const bool swapped = service.swapped();
  win_texts_[0]->set_text(first + " Win");
  win_texts_[1]->set_text(second + " Win");
  blue_text_->set_text("Blue: " + (swapped ? second : first));
  red_text_->set_text("Red: " + (swapped ? first : second));
}

// Without a match (a new or empty tournament) the labels show what the form
// shows for one, not the names and scores of the tournament before.
void ResultsPanel::show_empty_match() {
  // The win buttons are not reset here, as set_button_states gives them their own text when there
  // are no matches.
  blue_text_->set_text(empty_match_texts_.blue);
  red_text_->set_text(empty_match_texts_.red);
  form_.team1_score_label->setText(empty_match_texts_.first_score);
  form_.team2_score_label->setText(empty_match_texts_.second_score);
  form_.best_of_count_label->setText(empty_match_texts_.best_of);
}

void ResultsPanel::set_team_win_buttons_enabled(bool new_state) {
  form_.team1_win_button->setEnabled(new_state);
  form_.team2_win_button->setEnabled(new_state);
}

// What is allowed comes from the service; the panel only shows it.
void ResultsPanel::set_button_states() {
  const TournamentService& service = context_.service;
  const CommandsAllowed allowed = service.allowed();
  // Each setEnabled that changes a state also reaches eventFilter, which keeps the published flags
  // in step.
  form_.undo_button->setEnabled(allowed.undo);
  form_.swap_button->setEnabled(allowed.swap);
  set_team_win_buttons_enabled(allowed.win);
  // When no win can be recorded for want of a match or a real team, the two buttons carry the
  // explanation in place of team names.
  switch (service.win_block()) {
    case ResultsDesk::WinBlock::no_matches:
      win_texts_[0]->set_text("No Matches Configured");
      win_texts_[1]->set_text("No Matches Configured");
      break;
    case ResultsDesk::WinBlock::placeholder_plays:
      win_texts_[0]->set_text("Can't progress with TBD team");
      win_texts_[1]->set_text("Please select a real team");
      break;
    // Both cases leave the texts from refresh_team_win_labels; after the last match the buttons
    // still name its teams, and allowed.win decides whether they can be pressed.
    case ResultsDesk::WinBlock::none:
    case ResultsDesk::WinBlock::all_played:
      break;
  }
}
