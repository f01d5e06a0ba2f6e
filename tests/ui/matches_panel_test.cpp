/*
 * Drives the panels for adding, choosing, moving, editing and deleting matches through their
 * widgets, then checks both the stored tournament and the refreshed window. Tests fill the store
 * through the fixture, open the window or refresh it, and make their choices by row. Rows in the
 * team dropdowns follow the team list: teams in the order they were added, with the placeholder
 * last. Refusals arrive as critical boxes in the scripted dialogs, so tests count those to tell a
 * refused command from an accepted one.
 */
#include "window_fixture.h"

#include "ui/widget_values.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

namespace {

using MatchEditing = WindowTest;

// Chooses the add-match panel's teams and best-of as the operator would.
void choose_new_match(const FormWidgets& form, int first_row, int second_row, const QString& best_of) {
  // Rows count from 0 in the order the teams were added. A best-of text missing from the dropdown
  // makes findText return -1, which would clear the choice instead of failing.
  form.add_match_team1_dropdown->setCurrentIndex(first_row);
  form.add_match_team2_dropdown->setCurrentIndex(second_row);
  form.add_match_bestof_dropdown->setCurrentIndex(form.add_match_bestof_dropdown->findText(best_of));
}

// Keeps the critical boxes in the order they were shown, so that boxes of other kinds do not upset
// the counts in the tests.
std::vector<ScriptedDialogs::Shown> critical_boxes(const ScriptedDialogs& dialogs) {
  std::vector<ScriptedDialogs::Shown> boxes;
  for (const auto& shown : dialogs.shown) {
    if (shown.kind == ScriptedDialogs::Kind::Critical) boxes.push_back(shown);
  }
  return boxes;
}

}  // namespace

TEST_F(MatchEditing, AddMatchIsEnabledOnceBothTeamsAndABestOfAreChosen) {
  const std::string owls = add_team("Night Owls", "OWL");
  const std::string larks = add_team("Larks", "LRK");
  const FormWidgets& form = form_of(open_window());
  EXPECT_FALSE(form.add_match_button->isEnabled());
  form.add_match_team1_dropdown->setCurrentIndex(0);
  EXPECT_FALSE(form.add_match_button->isEnabled());
  // Completes the pair. The best-of has not been touched yet, so its preset value must be enough
  // to enable the button.
  form.add_match_team2_dropdown->setCurrentIndex(1);
  EXPECT_TRUE(form.add_match_button->isEnabled()) << "best-of starts at the default";
  form.add_match_bestof_dropdown->setCurrentIndex(form.add_match_bestof_dropdown->findText("5"));
  form.add_match_button->click();

  // Stops the test here if nothing was added, because the next line reads the first entry.
  ASSERT_EQ(tournament_.schedule.size(), 1u);
  const Match added = tournament_.get_match(tournament_.schedule[0]);
  EXPECT_EQ(added.teams, (std::vector<std::string>{owls, larks}));
  EXPECT_EQ(added.best_of, 5);
  EXPECT_EQ(added.id.size(), 36u);
  // The match list leaves out the score, while the schedule row for the same match includes it.
  EXPECT_EQ(row_texts(form.match_list_widget), QStringList{"Night Owls vs Larks, BO5"});
  EXPECT_EQ(row_texts(form.schedule_list_widget), QStringList{"Night Owls vs Larks, 0-0, BO5"});
  EXPECT_EQ(form.team1_win_button->text(), "Night Owls Win");
  EXPECT_TRUE(form.team1_win_button->isEnabled());
  // The choices are reset and the button waits for new ones.
  EXPECT_FALSE(form.add_match_button->isEnabled());
  EXPECT_EQ(form.add_match_team1_dropdown->currentIndex(), -1);
  EXPECT_EQ(form.add_match_bestof_dropdown->currentText(), "1");
}

// After every added match the best-of goes back to the tournament's default, and
// the panel says where that default is set.
TEST_F(MatchEditing, TheBestOfGoesBackToTheTournamentsDefaultWhichThePanelNames) {
  add_team("Night Owls", "OWL");
  add_team("Larks", "LRK");
  // Set before the window opens, so the dropdown has to start at 3 and not at 1.
  tournament_.set_default_best_of(3);
  Ui& window = open_window();
  const FormWidgets& form = form_of(window);
  EXPECT_EQ(form.add_match_bestof_dropdown->currentText(), "3");
  // Both values differ from the default of 3, one above and one below, so a dropdown that simply
  // kept the last choice would fail.
  for (const QString best_of : {"5", "1"}) {
    choose_new_match(form, 0, 1, best_of);
    form.add_match_button->click();
    EXPECT_EQ(tournament_.get_match(tournament_.schedule.back()).best_of, best_of.toInt());
    EXPECT_EQ(form.add_match_bestof_dropdown->currentText(), "3");
  }
  const auto* hint = window.findChild<QLabel*>("add_match_bestof_hint");
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->text(),
            "After each match the best-of goes back to the default best-of, set under Settings → Tournament.");
  // A widget on a tab page that is not current counts as hidden even relative to the window, so
  // its tab has to be brought forward first.
  window.findChild<QTabWidget*>("panels_tab_widget")->setCurrentWidget(window.findChild<QWidget*>("matches_tab"));
  EXPECT_TRUE(hint->isVisibleTo(&window));
}

// Add match is never left on for a match it could not add.
TEST_F(MatchEditing, AddMatchGoesOffWhenAChoiceIsLostOrThePairIsRefused) {
  add_team("Night Owls", "OWL");
  add_team("Larks", "LRK");
  const FormWidgets& form = form_of(open_window());
  choose_new_match(form, 0, 1, "3");
  ASSERT_TRUE(form.add_match_button->isEnabled());

  // Both dropdowns now stand on row 0, the same real team. Moving the second back to row 1 has to
  // enable the button again.
  form.add_match_team2_dropdown->setCurrentIndex(0);
  EXPECT_FALSE(form.add_match_button->isEnabled()) << "a real team against itself";
  form.add_match_team2_dropdown->setCurrentIndex(1);
  EXPECT_TRUE(form.add_match_button->isEnabled());

  // Adding a team rebuilds the team choices, which drops both.
  form.add_team_name_field->setText("Robins");
  form.add_team_button->click();
  EXPECT_EQ(form.add_match_team1_dropdown->currentIndex(), -1);
  EXPECT_FALSE(form.add_match_button->isEnabled());
  // click() does nothing on a disabled button, so the schedule must stay empty.
  form.add_match_button->click();
  EXPECT_TRUE(tournament_.schedule.empty());
}

TEST_F(MatchEditing, ARealTeamCannotPlayItselfButThePlaceholderMay) {
  add_team("Night Owls", "OWL");
  const FormWidgets& form = form_of(open_window());
  // The placeholder is the last row of the team list, and the same index selects it in the
  // dropdowns.
  const int placeholder_row = form.team_list_widget->count() - 1;

  choose_new_match(form, 0, 0, "3");
  EXPECT_FALSE(form.add_match_button->isEnabled()) << "the match rules refuse the pair";
  // Calls the command directly, since a click on the disabled button would not reach it.
  window_->add_match();  // the command itself refuses it as well
  EXPECT_TRUE(tournament_.schedule.empty());
  ASSERT_EQ(critical_boxes(dialogs_).size(), 1u);
  EXPECT_EQ(critical_boxes(dialogs_)[0].title, "Team vs itself?");
  EXPECT_EQ(critical_boxes(dialogs_)[0].text, "SAME_TEAM_BOTH_SIDES: A team can't play against itself.");
  EXPECT_FALSE(form.add_match_button->isEnabled());
  EXPECT_EQ(form.add_match_team1_dropdown->currentIndex(), -1) << "the window is refreshed after the refusal";

  // The refusal cleared the choices, so they are made again, this time with the placeholder on
  // both sides.
  choose_new_match(form, placeholder_row, placeholder_row, "3");
  EXPECT_TRUE(form.add_match_button->isEnabled());
  form.add_match_button->click();
  ASSERT_EQ(tournament_.schedule.size(), 1u);
  EXPECT_EQ(tournament_.get_match(tournament_.schedule[0]).teams, (std::vector<std::string>{"666", "666"}));
  // Still the one box from the refusal above, so the placeholder pair was accepted without
  // complaint.
  EXPECT_EQ(critical_boxes(dialogs_).size(), 1u);
  EXPECT_EQ(shown_text(form.team1_win_button), "Can't progress with TBD team");
}

TEST_F(MatchEditing, SelectingAMatchShowsItInTheEditPanel) {
  const std::string owls = add_team("Night Owls", "OWL");
  const std::string larks = add_team("Larks", "LRK");
  // The team added second plays first, so the dropdowns must show rows 1 and 0. Filling them by
  // side instead of by team would give 0 and 1.
  const std::string match = add_match(larks, owls, 5);
  const FormWidgets& form = form_of(open_window());

  form.match_list_widget->setCurrentRow(0);
  EXPECT_EQ(window_->selected_match(), match);
  EXPECT_EQ(form.edit_match_team1_dropdown->currentText(), "LRK");
  EXPECT_EQ(form.edit_match_team1_dropdown->currentIndex(), 1);
  EXPECT_EQ(form.edit_match_team2_dropdown->currentIndex(), 0);
  EXPECT_EQ(form.edit_match_bestof_dropdown->currentText(), "5");
  EXPECT_TRUE(form.edit_match_button->isEnabled());
}

TEST_F(MatchEditing, MoveButtonsFollowTheSelectedPosition) {
  // One schedule length and selected row, with the state expected of the two move buttons: up
  // needs a match above the row, down needs one below it.
  struct Case {
    int matches;
    int row;
    bool up;
    bool down;
  };
  const Case cases[] = {
      {1, 0, false, false},  // the only match
      {3, 0, false, true},   // first of several
      {3, 1, true, true},    // between
      {3, 2, true, false},   // last of several
  };
  const std::string owls = add_team("Night Owls", "OWL");
  const std::string larks = add_team("Larks", "LRK");
  const FormWidgets& form = form_of(open_window());
  for (const Case& test : cases) {
    SCOPED_TRACE("matches " + std::to_string(test.matches) + ", row " + std::to_string(test.row));
    // Removes the matches but keeps the teams, so both ids stay usable from one case to the next.
    tournament_.clear_matches_and_game_history();
    for (int made = 0; made < test.matches; ++made) add_match(owls, larks);
    // The store was changed without the window, so its list has to be rebuilt before a row can be
    // selected. The rebuilt list has no selection, hence both buttons are expected to be off.
    window_->force_refresh_ui();
    EXPECT_FALSE(form.match_move_up_button->isEnabled());
    EXPECT_FALSE(form.match_move_down_button->isEnabled());
    form.match_list_widget->setCurrentRow(test.row);
    EXPECT_EQ(form.match_move_up_button->isEnabled(), test.up);
    EXPECT_EQ(form.match_move_down_button->isEnabled(), test.down);
    // Turns both buttons off before the next case, which begins by expecting them off.
    window_->disable_move_buttons();
  }
}

TEST_F(MatchEditing, EditChangesTeamsAndBestOfButNotTheResults) {
  const std::string owls = add_team("Night Owls", "OWL");
  const std::string larks = add_team("Larks", "LRK");
  const std::string wrens = add_team("Wrens", "WRN");
  const std::string match = add_match(owls, larks, 3);
  // Gives the first team one game, so the match stands at 1-0 and in progress when it is edited.
  tournament_.game_complete(0);
  const FormWidgets& form = form_of(open_window());

  form.match_list_widget->setCurrentRow(0);
  form.edit_match_team2_dropdown->setCurrentIndex(2);  // Wrens
  form.edit_match_bestof_dropdown->setCurrentIndex(form.edit_match_bestof_dropdown->findText("1"));
  form.edit_match_button->click();

  const Match edited = tournament_.get_match(match);
  EXPECT_EQ(edited.teams, (std::vector<std::string>{owls, wrens}));
  EXPECT_EQ(edited.best_of, 1);
  // In a best of 1 a score of 1-0 would already decide the match. The edit does not work the
  // result out again: the score, the in-progress flag and the recorded game stay as they were.
  EXPECT_EQ(edited.scores, (std::array<int, 2>{1, 0})) << "a best-of that no longer fits keeps the score";
  EXPECT_TRUE(edited.in_progress);
  EXPECT_EQ(tournament_.game_history.size(), 1u);
  EXPECT_FALSE(form.edit_match_button->isEnabled());
  EXPECT_EQ(row_texts(form.match_list_widget), QStringList{"Night Owls vs Wrens, BO1"});
  EXPECT_EQ(form.team2_win_button->text(), "Wrens Win");
}

TEST_F(MatchEditing, ThePlaceholderMayOnlyJoinAMatchThatHasNotStarted) {
  // A match state reached by playing the given number of games, and whether the placeholder may
  // then join. One win leaves a best of 3 running but finishes a best of 1.
  struct Case {
    const char* state;
    int best_of;
    int games_won_by_first;
    bool accepted;
  };
  const Case cases[] = {
      {"not started", 3, 0, true},
      {"in progress", 3, 1, false},
      {"finished", 1, 1, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.state);
    // Starts the count of boxes afresh, so the single refusal expected below belongs to this case.
    dialogs_.shown.clear();
    tournament_.clear_everything();
    const std::string owls = add_team("Night Owls", "OWL", std::string("owls-") + test.state);
    const std::string larks = add_team("Larks", "LRK", std::string("larks-") + test.state);
    const std::string match = add_match(owls, larks, test.best_of);
    add_match(owls, larks, 3);  // so a finished match leaves one to play
    for (int game = 0; game < test.games_won_by_first; ++game) tournament_.game_complete(0);
    // A full copy taken before the edit; a refusal must leave the whole match equal to it, not
    // just the teams.
    const Match before = tournament_.get_match(match);
    // The window is opened in the first case and reused afterwards, so later cases depend on the
    // refresh below to see the new teams and matches.
    if (!window_) open_window();
    window_->force_refresh_ui();
    const FormWidgets& form = form_of(*window_);

    form.match_list_widget->setCurrentRow(0);
    // Picks the last row, the placeholder, as the second team.
    form.edit_match_team2_dropdown->setCurrentIndex(form.team_list_widget->count() - 1);
    form.edit_match_button->click();

    const Match after = tournament_.get_match(match);
    if (test.accepted) {
      EXPECT_EQ(after.teams, (std::vector<std::string>{owls, "666"}));
      EXPECT_TRUE(critical_boxes(dialogs_).empty());
    } else {
      EXPECT_EQ(after, before);
      ASSERT_EQ(critical_boxes(dialogs_).size(), 1u);
      EXPECT_EQ(critical_boxes(dialogs_)[0].title, "TBD team not allowed.");
      EXPECT_EQ(critical_boxes(dialogs_)[0].text,
                "CANT_USE_TBD_HERE: Can't set a match that's already happened or is in progress to contain a "
                "TBD team.");
    }
    // Refreshed either way.
    EXPECT_FALSE(form.edit_match_button->isEnabled());
    EXPECT_EQ(form.match_list_widget->count(), 2);
  }
}

TEST_F(MatchEditing, EditRefusesARealTeamAgainstItselfAndAcceptsThePlaceholderTwice) {
  const std::string owls = add_team("Night Owls", "OWL");
  const std::string larks = add_team("Larks", "LRK");
  const std::string match = add_match(owls, larks, 3);
  const FormWidgets& form = form_of(open_window());

  form.match_list_widget->setCurrentRow(0);
  // Row 0 is already the first team, so this pairs Night Owls with themselves.
  form.edit_match_team2_dropdown->setCurrentIndex(0);
  form.edit_match_button->click();
  EXPECT_EQ(tournament_.get_match(match).teams, (std::vector<std::string>{owls, larks}));
  ASSERT_EQ(critical_boxes(dialogs_).size(), 1u);
  EXPECT_EQ(critical_boxes(dialogs_)[0].title, "Team vs itself?");

  const int placeholder_row = form.team_list_widget->count() - 1;
  // Selects the match again, because the window is refreshed after the refusal and loses the
  // selection.
  form.match_list_widget->setCurrentRow(0);
  form.edit_match_team1_dropdown->setCurrentIndex(placeholder_row);
  form.edit_match_team2_dropdown->setCurrentIndex(placeholder_row);
  form.edit_match_button->click();
  EXPECT_EQ(tournament_.get_match(match).teams, (std::vector<std::string>{"666", "666"}));
  // The count stays at the one earlier refusal, so the second save raised no box.
  EXPECT_EQ(critical_boxes(dialogs_).size(), 1u);
}

TEST_F(MatchEditing, TeamsSharingATricodeResolveToTheFirstOnSelection) {
  const std::string first = add_team("Owls Academy", "OWL");
  const std::string second = add_team("Night Owls", "OWL");
  const std::string larks = add_team("Larks", "LRK");
  // Uses the team in row 1, whose tricode is the same as that of row 0.
  const std::string match = add_match(second, larks, 3);
  const FormWidgets& form = form_of(open_window());

  form.match_list_widget->setCurrentRow(0);
  // The edit dropdowns list tricodes and the selection looks the team up by that text, so OWL
  // stops at row 0. Saving without another choice then stores the team of row 0 in the match.
  EXPECT_EQ(form.edit_match_team1_dropdown->currentIndex(), 0) << "the first entry with that text";
  form.edit_match_button->click();
  EXPECT_EQ(tournament_.get_match(match).teams, (std::vector<std::string>{first, larks}));
}

TEST_F(MatchEditing, EditWithNoTeamChosenIsReportedAndChangesNothing) {
  const std::string owls = add_team("Night Owls", "OWL");
  const std::string larks = add_team("Larks", "LRK");
  const std::string match = add_match(owls, larks, 3);
  const FormWidgets& form = form_of(open_window());

  form.match_list_widget->setCurrentRow(0);
  // Selecting the match fills the dropdowns and enables saving; rebuilding the teams afterwards
  // empties the choices while the button can still be clicked. The order of these two calls
  // creates the state under test.
  window_->populate_teams();  // a rebuilt team list leaves the edit choices empty
  ASSERT_EQ(form.edit_match_team1_dropdown->currentIndex(), -1);
  form.edit_match_button->click();

  EXPECT_EQ(tournament_.get_match(match).teams, (std::vector<std::string>{owls, larks}));
  ASSERT_EQ(critical_boxes(dialogs_).size(), 1u);
  EXPECT_EQ(critical_boxes(dialogs_)[0].title, "An unexpected error occurred.");
  // Compares the first line of the box only, so the text that follows it is free to vary.
  EXPECT_EQ(critical_boxes(dialogs_)[0].text.section("\n", 0, 0),
            "NoTeamChosen: Choose both teams of the match before saving it.");
  EXPECT_EQ(error_log_lines().size(), 2u);
}

TEST_F(MatchEditing, DeleteNeedsTheConfirmBoxAndDropsTheMatchsGames) {
  const std::string owls = add_team("Night Owls", "OWL");
  const std::string larks = add_team("Larks", "LRK");
  const std::string first = add_match(owls, larks, 1);
  const std::string second = add_match(larks, owls, 3);
  // The first match is a best of 1, so this win ends it and the next game counts for the second
  // match. The history then holds one game for each match, which shows later whose game was
  // dropped.
  tournament_.game_complete(0);  // finishes the first match
  tournament_.game_complete(1);  // a game of the second
  const FormWidgets& form = form_of(open_window());

  form.match_list_widget->setCurrentRow(1);
  // Called directly, so that the check of the confirm box inside the command is tested and not
  // just the state of the button.
  window_->delete_match();
  EXPECT_EQ(tournament_.schedule.size(), 2u) << "box unticked";

  form.delete_match_confirm_checkbox->click();
  ASSERT_TRUE(form.delete_match_button->isEnabled());
  form.delete_match_button->click();
  EXPECT_EQ(tournament_.schedule, std::vector<std::string>{first});
  // One of the two games is left, and it must belong to the match that was kept. The size is
  // asserted first because the next line reads the first entry.
  ASSERT_EQ(tournament_.game_history.size(), 1u);
  EXPECT_EQ(tournament_.game_history[0].match, first);
  EXPECT_FALSE(form.delete_match_confirm_checkbox->isChecked());
  EXPECT_FALSE(form.delete_match_button->isEnabled());
  EXPECT_EQ(row_texts(form.match_list_widget), QStringList{"Night Owls vs Larks, BO1"});

  // The last match: the schedule list is not rebuilt, the buttons are.
  form.match_list_widget->setCurrentRow(0);
  form.delete_match_confirm_checkbox->click();
  form.delete_match_button->click();
  EXPECT_TRUE(tournament_.schedule.empty());
  EXPECT_TRUE(tournament_.game_history.empty());
  EXPECT_EQ(form.match_list_widget->count(), 0);
  EXPECT_EQ(form.team1_win_button->text(), "No Matches Configured");
  // Deleting the last match also emptied the game history, so there is nothing left to undo.
  EXPECT_FALSE(form.undo_button->isEnabled());
}

// Save match stands for the selected match: whatever takes the selection away
// turns it off, so it is never on with nothing to save.
TEST_F(MatchEditing, SaveMatchIsOnOnlyWhileAMatchIsSelected) {
  struct Case {
    // Names one way of losing the selection and performs it. The actions are plain function
    // pointers, so the lambdas cannot capture and get what they need from the window.
    const char* action;
    void (*act)(Ui& window);
  };
  const Case cases[] = {
      {"selection cleared", [](Ui& window) { form_of(window).match_list_widget->clearSelection(); }},
      {"a match added",
       [](Ui& window) {
         choose_new_match(form_of(window), 0, 1, "3");
         form_of(window).add_match_button->click();
       }},
      {"the selected match deleted",
       [](Ui& window) {
         // The confirm box has to be ticked first, since that is what enables the delete button.
         form_of(window).delete_match_confirm_checkbox->click();
         form_of(window).delete_match_button->click();
       }},
      {"Refresh window", [](Ui& window) { form_of(window).refresh_ui_button->click(); }},
  };
  const std::string owls = add_team("Night Owls", "OWL");
  const std::string larks = add_team("Larks", "LRK");
  // The cases share these matches: adding one makes three and deleting one makes two again, so row
  // 0 exists whenever a case selects it.
  add_match(owls, larks, 3);
  add_match(larks, owls, 3);
  Ui& window = open_window();
  const FormWidgets& form = form_of(window);
  EXPECT_FALSE(form.edit_match_button->isEnabled()) << "nothing selected at start";
  for (const Case& test : cases) {
    SCOPED_TRACE(test.action);
    form.match_list_widget->setCurrentRow(0);
    // Checks the starting state; if the button were already off, the check after the action would
    // prove nothing.
    ASSERT_TRUE(form.edit_match_button->isEnabled());
    test.act(window);
    // Confirms that the action really took the selection away, so that the disabled button is
    // tested together with its cause.
    EXPECT_TRUE(form.match_list_widget->selectedItems().isEmpty());
    EXPECT_FALSE(form.edit_match_button->isEnabled());
  }
}
