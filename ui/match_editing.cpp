/*
 * The window's match commands read the dropdowns and the selected row, build a Match from them and
 * hand it to the service. Choosing a row runs match_selected(), which stores its id in
 * selected_match and copies the match into the edit dropdowns; edit_match() and delete_match()
 * then work on that id. Teams are passed on by id, found by using a dropdown index as a row of the
 * team list. A refused add or edit is shown and the choices are redrawn.
 */
#include "ui/ui.h"

#include "app/tournament_service.h"
#include "engine/match_rules.h"
#include "engine/tournament.h"
#include "ui/combo_choice.h"
#include "ui/no_team_chosen.h"
#include "ui/number_text.h"
#include "ui/widget_values.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include <stdexcept>

namespace {

// The team lists and the team combo boxes hold the same teams in the same order,
// so a combo box index is a row of the team list.
std::string team_id_at(const QListWidget* team_list, int index) {
  // item() gives null outside the list: with three rows, index 3 or -1 ends in the exception.
  const QListWidgetItem* row = team_list->item(index);
  if (!row) {
    throw std::out_of_range("The team list has no row " + std::to_string(index) + " for the chosen team.");
  }
  return row_id(row);
}

std::string chosen_team_id(const QListWidget* team_list, const QComboBox* team_choice) {
  // Tells a missing choice, index -1, apart from a list and a dropdown that no longer match.
  if (team_choice->currentIndex() < 0) throw NoTeamChosen();
  return team_id_at(team_list, team_choice->currentIndex());
}

int chosen_best_of(const QComboBox* best_of_choice) {
  return whole_number_from_text(best_of_choice->currentText(), "best-of count");
}

}  // namespace

// Add is offered only for a match the store would take: both teams and a best-of
// chosen, and the match rules allow the pair.
void Ui::on_match_dropdown_change() {
  guarded([this] {
    const int first = form.add_match_team1_dropdown->currentIndex();
    const int second = form.add_match_team2_dropdown->currentIndex();
    const bool all_chosen = first != -1 && second != -1 && form.add_match_bestof_dropdown->currentIndex() != -1;
    // all_chosen is tested first, so team_id_at() is not asked for row -1, which would throw.
    form.add_match_button->setEnabled(
        all_chosen &&
        new_match_allowed({team_id_at(form.team_list_widget, first), team_id_at(form.team_list_widget, second)}));
  });
}

void Ui::add_match() {
  guarded([this] {
    const int first = form.add_match_team1_dropdown->currentIndex();
    const int second = form.add_match_team2_dropdown->currentIndex();
    if (first == -1 || second == -1 || form.add_match_bestof_dropdown->currentIndex() == -1) return;
    Match match;
    match.teams = {team_id_at(form.team_list_widget, first), team_id_at(form.team_list_widget, second)};
    match.best_of = chosen_best_of(form.add_match_bestof_dropdown);
    // Off before the call, so the same choices cannot be sent twice.
    form.add_match_button->setEnabled(false);
    try {
      service_.add_match(match);
    } catch (const ZentrelError& error) {
      // Only refusals of this type are handled here; other exceptions reach guarded().
      show_refusal(error);
      refresh_views(StaleViews::matches | StaleViews::schedule | StaleViews::current_match);  // the choices reset
    }
  });
}

void Ui::match_selected() {
  guarded([this] {
    const QList<QListWidgetItem*> selection = form.match_list_widget->selectedItems();
    if (selection.isEmpty()) {
      form.edit_match_button->setEnabled(false);  // nothing to save into
      return;
    }
    // Kept when the selection is later emptied, so the other commands also check currentRow().
    selected_match = row_id(selection.first());
    const std::vector<Team> teams = tournament.get_teams_from_match_id(*selected_match);
    const Match match = tournament.get_match(*selected_match);
    // The entries hold tricodes, so the match's team ids are first turned into teams.
    select_by_text(form.edit_match_team1_dropdown, QString::fromStdString(teams.at(0).get_tricode()));
    select_by_text(form.edit_match_team2_dropdown, QString::fromStdString(teams.at(1).get_tricode()));
    select_by_text(form.edit_match_bestof_dropdown, QString::number(match.best_of));
    form.edit_match_button->setEnabled(true);

    const int row = form.match_list_widget->currentRow();
    // With four matches last is 3: row 0 can only go down, row 3 only up.
    const int last = static_cast<int>(tournament.matches.size()) - 1;
    form.match_move_up_button->setEnabled(row > 0);
    form.match_move_down_button->setEnabled(row >= 0 && row < last);
  });
}

void Ui::edit_match() {
  guarded([this] {
    if (form.match_list_widget->currentRow() < 0) return;
    if (!selected_match) return;
    // A copy, so a redraw during the service call cannot change the id being edited.
    const std::string match_id = *selected_match;
    Match changed(match_id);
    changed.teams = {chosen_team_id(form.team_list_widget, form.edit_match_team1_dropdown),
                     chosen_team_id(form.team_list_widget, form.edit_match_team2_dropdown)};
    changed.best_of = chosen_best_of(form.edit_match_bestof_dropdown);
    form.edit_match_button->setEnabled(false);
    try {
      service_.edit_match(match_id, changed);
    } catch (const ZentrelError& error) {
      show_refusal(error);
      refresh_views(StaleViews::matches | StaleViews::schedule | StaleViews::current_match);  // the choices reset
    }
  });
}

void Ui::confirm_delete_match() {
  follow_confirmation("confirm_delete_match", form.delete_match_confirm_checkbox, form.delete_match_button);
}

void Ui::delete_match() {
  guarded([this] {
    const int row = form.match_list_widget->currentRow();
    if (row < 0 || !form.delete_match_confirm_checkbox->isChecked()) return;
    if (!selected_match) return;
    // Taken before the row goes: removing it may move the list's selection.
    const std::string match_id = *selected_match;
    // Also unticks the box, so the next deletion needs a confirmation of its own.
    take_confirmed_row(form.match_list_widget, row, form.delete_match_confirm_checkbox, form.delete_match_button);
    service_.delete_match(match_id);
  });
}
