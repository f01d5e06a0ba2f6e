#include "ui/matches_panel.h"

#include "app/commands/tournament_service.h"
#include "engine/errors.h"
#include "engine/match_rules.h"
#include "engine/tournament.h"
#include "ui/combo_choice.h"
#include "ui/command_guard.h"
#include "ui/error_dialog.h"
#include "ui/list_rows.h"
#include "ui/no_team_chosen.h"
#include "ui/number_text.h"
#include "ui/widget_values.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>

#include <stdexcept>
#include <utility>

namespace {

// The team list and the team combo boxes hold the same teams in the same order,
// so a combo box index is a row of the team list.
std::string team_id_at(const QListWidget* team_list, int index) {
  const QListWidgetItem* row = team_list->item(index);
  if (!row) {
    throw std::out_of_range("The team list has no row " + std::to_string(index) + " for the chosen team.");
  }
  return row_id(row);
}

std::string chosen_team_id(const QListWidget* team_list, const QComboBox* team_choice) {
  // Nothing chosen is index -1. It gets its own exception, so it does not come out as the
  // missing-row error of team_id_at().
  if (team_choice->currentIndex() < 0) throw NoTeamChosen();
  return team_id_at(team_list, team_choice->currentIndex());
}

// The dropdown's text is parsed, so its entries must be plain whole numbers such as 3.
int chosen_best_of(const QComboBox* best_of_choice) {
  return whole_number_from_text(best_of_choice->currentText(), "best-of count");
}

// What a refused add or edit redraws: the choices go back to none.
constexpr StaleViews kAfterRefusal = StaleViews::matches | StaleViews::schedule | StaleViews::current_match;

}  // namespace

MatchesPanel::MatchesPanel(PanelContext context) : context_(std::move(context)) {}

void MatchesPanel::connect_buttons() {
  // The lambda drops clicked()'s checked argument, and naming this as the context ends the
  // connection with the panel.
  const auto on_click = [this](QAbstractButton* button, void (MatchesPanel::*command)()) {
    connect(button, &QAbstractButton::clicked, this, [this, command] { (this->*command)(); });
  };
  connect(form_.match_list_widget, &QListWidget::itemSelectionChanged, this, [this] { match_selected(); });
  on_click(form_.add_match_button, &MatchesPanel::add_match);
  on_click(form_.edit_match_button, &MatchesPanel::edit_match);
  on_click(form_.delete_match_button, &MatchesPanel::delete_match);
  on_click(form_.delete_match_confirm_checkbox, &MatchesPanel::confirm_delete_match);
  on_click(form_.match_move_up_button, &MatchesPanel::match_move_up);
  on_click(form_.match_move_down_button, &MatchesPanel::match_move_down);
}

void MatchesPanel::connect_fields() {
  // Only the add dropdowns are watched: the edit button depends on a row being selected, not on
  // what its dropdowns show.
  for (QComboBox* choice : {form_.add_match_team1_dropdown, form_.add_match_team2_dropdown,
                            form_.add_match_bestof_dropdown}) {
    connect(choice, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { on_match_dropdown_change(); });
  }
}

void MatchesPanel::clear_team_choices() {
  for (QComboBox* team_choice : {form_.add_match_team1_dropdown, form_.add_match_team2_dropdown,
                                 form_.edit_match_team1_dropdown, form_.edit_match_team2_dropdown}) {
    team_choice->setCurrentIndex(-1);
  }
}

void MatchesPanel::show(StaleViews stale) {
  if (includes(stale, StaleViews::teams)) show_team_choices();
  if (includes(stale, StaleViews::matches)) show_matches();
}

// In the team list's order: every team, the placeholder last.
void MatchesPanel::show_team_choices() {
  const Tournament& tournament = context_.tournament;
  QStringList tricodes;
  for (const auto& [id, team] : tournament.teams) {
    // Skipped here and appended after the loop, so the placeholder appears once even if the map
    // holds it. With teams A and B it gets index 2.
    if (id != PLACEHOLDER_ID) tricodes << QString::fromStdString(team.get_tricode());
  }
  tricodes << QString::fromStdString(tournament.placeholder_team.get_tricode());
  for (QComboBox* team_choice : {form_.add_match_team1_dropdown, form_.add_match_team2_dropdown,
                                 form_.edit_match_team1_dropdown, form_.edit_match_team2_dropdown}) {
    team_choice->clear();
    for (const QString& tricode : tricodes) team_choice->addItem(tricode);
  }
  // Adding to an empty combo box selects its first entry, so without this the first team would
  // look chosen.
  reset_dropdowns();
}

void MatchesPanel::show_matches() {
  const Tournament& tournament = context_.tournament;
  // A rebuilt list has no selection, and clearing it does not say so.
  form_.match_list_widget->clear();
  form_.edit_match_button->setEnabled(false);
  // One row per schedule entry, in order, so match_reorder() can use the row as the schedule
  // position. A best-of-3 between Red and Blue reads "Red vs Blue, BO3".
  for (const std::string& match_id : tournament.schedule) {
    const Match match = tournament.get_match(match_id);
    const std::vector<Team> teams = tournament.get_teams_from_match_id(match_id);
    auto* row = new QListWidgetItem(QString::fromStdString(teams.at(0).get_name() + " vs " + teams.at(1).get_name()) +
                                    ", BO" + QString::number(match.best_of));
    // The text is for reading only; match_selected() gets the match back from this id.
    set_row_id(row, match_id);
    form_.match_list_widget->addItem(row);
  }
  reset_dropdowns();
}

void MatchesPanel::reset_dropdowns() {
  // Both best-of dropdowns fall back to the tournament's default, while the teams go back to no
  // choice, index -1. This also clears what match_selected() had put into the edit dropdowns.
  const QString best_of = QString::number(context_.tournament.get_default_best_of());
  form_.add_match_team1_dropdown->setCurrentIndex(-1);
  form_.add_match_team2_dropdown->setCurrentIndex(-1);
  select_by_text(form_.add_match_bestof_dropdown, best_of);
  form_.edit_match_team1_dropdown->setCurrentIndex(-1);
  form_.edit_match_team2_dropdown->setCurrentIndex(-1);
  select_by_text(form_.edit_match_bestof_dropdown, best_of);
}

void MatchesPanel::disable_move_buttons() {
  form_.match_move_up_button->setEnabled(false);
  form_.match_move_down_button->setEnabled(false);
}

// Add is offered only for a match the store would take: both teams and a best-of
// chosen, and the match rules allow the pair.
void MatchesPanel::on_match_dropdown_change() {
  context_.errors.run_guarded([this] {
    const int first = form_.add_match_team1_dropdown->currentIndex();
    const int second = form_.add_match_team2_dropdown->currentIndex();
    const bool all_chosen = first != -1 && second != -1 && form_.add_match_bestof_dropdown->currentIndex() != -1;
    form_.add_match_button->setEnabled(
        all_chosen &&
        new_match_allowed({team_id_at(form_.team_list_widget, first), team_id_at(form_.team_list_widget, second)}));
  });
}

void MatchesPanel::add_match() {
  context_.errors.run_guarded([this] {
    const int first = form_.add_match_team1_dropdown->currentIndex();
    const int second = form_.add_match_team2_dropdown->currentIndex();
    if (first == -1 || second == -1 || form_.add_match_bestof_dropdown->currentIndex() == -1) return;
    Match match;
    match.teams = {team_id_at(form_.team_list_widget, first), team_id_at(form_.team_list_widget, second)};
    match.best_of = chosen_best_of(form_.add_match_bestof_dropdown);
    // Stays off until a dropdown changes and the rules are checked again.
    form_.add_match_button->setEnabled(false);
    try {
      context_.service.add_match(match);
    } catch (const ZentrelError& error) {
      show_refusal(context_.errors, error);
      context_.redraw(kAfterRefusal);
    }
  });
}

void MatchesPanel::match_selected() {
  context_.errors.run_guarded([this] {
    const QList<QListWidgetItem*> selection = form_.match_list_widget->selectedItems();
    if (selection.isEmpty()) {
      form_.edit_match_button->setEnabled(false);  // nothing to save into
      return;
    }
    const Tournament& tournament = context_.tournament;
    // Only a new selection changes this: the id stays when the selection is emptied, and edit and
    // delete therefore test the current row as well.
    selected_match_ = row_id(selection.first());
    const std::vector<Team> teams = tournament.get_teams_from_match_id(*selected_match_);
    const Match match = tournament.get_match(*selected_match_);
    select_by_text(form_.edit_match_team1_dropdown, QString::fromStdString(teams.at(0).get_tricode()));
    select_by_text(form_.edit_match_team2_dropdown, QString::fromStdString(teams.at(1).get_tricode()));
    select_by_text(form_.edit_match_bestof_dropdown, QString::number(match.best_of));
    form_.edit_match_button->setEnabled(true);

    const int row = form_.match_list_widget->currentRow();
    // Rows are counted from zero: with 4 matches last is 3, so row 3 can move up but not down, and
    // a single match can do neither. This relies on the schedule listing each match once.
    const int last = static_cast<int>(tournament.matches.size()) - 1;
    form_.match_move_up_button->setEnabled(row > 0);
    form_.match_move_down_button->setEnabled(row >= 0 && row < last);
  });
}

void MatchesPanel::edit_match() {
  context_.errors.run_guarded([this] {
    if (form_.match_list_widget->currentRow() < 0) return;
    if (!selected_match_) return;
    const std::string match_id = *selected_match_;
    Match changed(match_id);
    changed.teams = {chosen_team_id(form_.team_list_widget, form_.edit_match_team1_dropdown),
                     chosen_team_id(form_.team_list_widget, form_.edit_match_team2_dropdown)};
    changed.best_of = chosen_best_of(form_.edit_match_bestof_dropdown);
    // Off until a row is selected again, which turns it back on.
    form_.edit_match_button->setEnabled(false);
    try {
      context_.service.edit_match(match_id, changed);
    } catch (const ZentrelError& error) {
      show_refusal(context_.errors, error);
      context_.redraw(kAfterRefusal);
    }
  });
}

void MatchesPanel::confirm_delete_match() {
  follow_confirmation(context_.log, "confirm_delete_match", form_.delete_match_confirm_checkbox,
                      form_.delete_match_button);
}

void MatchesPanel::delete_match() {
  context_.errors.run_guarded([this] {
    const int row = form_.match_list_widget->currentRow();
    if (row < 0 || !form_.delete_match_confirm_checkbox->isChecked()) return;
    if (!selected_match_) return;
    // Taken before the row goes: removing it may move the list's selection.
    const std::string match_id = *selected_match_;
    // The row leaves the list before the match leaves the tournament, and match_selected() may run
    // in between for a neighbouring row.
    take_confirmed_row(form_.match_list_widget, row, form_.delete_match_confirm_checkbox, form_.delete_match_button);
    context_.service.delete_match(match_id);
  });
}

void MatchesPanel::match_move_up() {
  context_.errors.run_guarded([this] { match_reorder(-1); });
}

void MatchesPanel::match_move_down() {
  context_.errors.run_guarded([this] { match_reorder(1); });
}

// step is -1 for up and 1 for down: row 2 moved up asks the service for position 1. The ends are
// kept out by match_selected(), which turns Up off on row 0 and Down off on the last row.
void MatchesPanel::match_reorder(int step) {
  const int row = form_.match_list_widget->currentRow();
  if (row < 0) return;
  try {
    // An unchanged tournament needs no redraw, so the selection and its move buttons stay as they
    // are.
    if (context_.service.move_match(row, row + step).stale == StaleViews::none) return;
  } catch (const ZentrelError& error) {
    show_refusal(context_.errors, error);
    return;
  }
  // A rebuilt list has no selection, so there is no row left for the buttons to move.
  disable_move_buttons();
}
