/*
 * Drives the main window through games, swaps, undos, reorders and clearing, and checks the
 * outcome in the tournament data, the widgets and the stream label files. A common fixture fills
 * the tournament with six teams and three matches; each test then opens the window itself, so it
 * can still change the data or the configuration first. Commands arrive either as button clicks,
 * which also cover the wiring, or as direct calls on the window. Parameterized fixtures built on
 * the common one run a single test body over several cases.
 */
#include "window_fixture.h"

#include "stream/label_writer.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// Two BO1 matches and a BO3 one: Alpha-Bravo, Charlie-Delta (BO3), Echo-Foxtrot.
class ResultControls : public WindowTest {
 protected:
  // Matches are added in playing order, so Alpha vs Bravo is the current match when a test opens
  // the window.
  void SetUp() override {
    WindowTest::SetUp();
    alpha_ = add_team("Alpha", "ALP");
    bravo_ = add_team("Bravo", "BRA");
    charlie_ = add_team("Charlie", "CHA");
    delta_ = add_team("Delta", "DEL");
    echo_ = add_team("Echo", "ECH");
    foxtrot_ = add_team("Foxtrot", "FOX");
    first_ = add_match(alpha_, bravo_, 1);
    second_ = add_match(charlie_, delta_, 3);
    third_ = add_match(echo_, foxtrot_, 1);
  }

  // Needs an open window. A label pass still under way could write the file again after its
  // removal, so the pending passes are waited for first.
  void remove_label(const std::string& name) {
    window_->wait_for_label_passes();
    std::filesystem::remove(folder() + "/streamlabels/" + name);
  }

  // Ids handed out by add_team and add_match, not display names; tournament_.schedule and
  // tournament_.matches use the match ids.
  std::string alpha_, bravo_, charlie_, delta_, echo_, foxtrot_;
  std::string first_, second_, third_;
};

}  // namespace

// One game is enough for a best-of-one, so the first click moves the window on and the second
// click counts for Charlie vs Delta. One win of the two needed in a best-of-three leaves that
// match current at 0-1, which is why the score labels, the button text and the bold row belong to
// schedule row 1.
TEST_F(ResultControls, AGameIsRecordedShownAndPutOnAir) {
  Ui& window = open_window();
  window.on_team1win_click();  // Alpha takes the first match
  window.on_team2win_click();  // Delta leads the second 0-1

  EXPECT_EQ(tournament_.game_history.size(), 2u);
  EXPECT_EQ(form_of(window).team1_score_label->text(), "0");
  EXPECT_EQ(form_of(window).team2_score_label->text(), "1");
  EXPECT_EQ(form_of(window).best_of_count_label->text(), "3");
  EXPECT_EQ(form_of(window).team1_win_button->text(), "Charlie Win");
  EXPECT_EQ(row_texts(form_of(window).schedule_list_widget).at(1), "Charlie vs Delta, 0-1, BO3");
  EXPECT_TRUE(form_of(window).schedule_list_widget->item(0)->font().strikeOut());
  EXPECT_TRUE(form_of(window).schedule_list_widget->item(1)->font().bold());
  EXPECT_EQ(row_texts(form_of(window).standings_list_widget).at(0), "Alpha: 1");
  EXPECT_TRUE(form_of(window).undo_button->isEnabled());
  // On air once the window's label passes are done.
  EXPECT_EQ(label_file("current-match-scores-horizontal.txt"), "0 - 1");
  // Whole lines are compared, so logger name, level and message must all match exactly.
  const auto lines = log_lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "zentrel_main - DEBUG - team 1 won"), lines.end());
}

TEST_F(ResultControls, SwapShowsTheOtherSidesInTheWindowAndTheLabels) {
  Ui& window = open_window();
  window.swap_red_blue();

  // The flag is read through the window and through control_state_, so the two cannot drift apart
  // unnoticed.
  EXPECT_TRUE(window.swapstate());
  EXPECT_TRUE(control_state_.swapstate.load());
  EXPECT_EQ(form_of(window).blue_label->text(), "Blue: Bravo");
  EXPECT_EQ(form_of(window).red_label->text(), "Red: Alpha");
  EXPECT_EQ(form_of(window).team1_win_button->text(), "Alpha Win");  // buttons follow match order
  // The name files end in a newline, unlike the horizontal score file, which holds just "0 - 1".
  EXPECT_EQ(label_file("current-match-blue-name.txt"), "Bravo\n");
  EXPECT_EQ(label_file("current-match-red-name.txt"), "Alpha\n");

  // The second swap goes through the button, so its connection is covered as well as the way back.
  form_of(window).swap_button->click();
  EXPECT_FALSE(window.swapstate());
  EXPECT_EQ(form_of(window).blue_label->text(), "Blue: Alpha");
  EXPECT_EQ(label_file("current-match-blue-name.txt"), "Alpha\n");
}

TEST_F(ResultControls, TheDecidingGameResetsTheSwapSoTheNextMatchStartsUnswappedEverywhere) {
  Ui& window = open_window();
  window.swap_red_blue();
  window.on_team2win_click();  // Bravo decides the first match

  // Bravo's win ends the best-of-one and makes Charlie vs Delta current. A swap carried over would
  // put Delta on blue; the reset puts Charlie there.
  EXPECT_FALSE(window.swapstate());
  EXPECT_FALSE(control_state_.swapstate.load());
  EXPECT_EQ(form_of(window).blue_label->text(), "Blue: Charlie");
  EXPECT_EQ(form_of(window).red_label->text(), "Red: Delta");
  EXPECT_EQ(label_file("current-match-blue-name.txt"), "Charlie\n");

  // A game that does not decide the match keeps the swap.
  window.swap_red_blue();
  // At 1-0 Charlie is one win short, so the match stays current and its second team, Delta, stays
  // on blue.
  window.on_team1win_click();
  EXPECT_TRUE(window.swapstate());
  EXPECT_EQ(form_of(window).blue_label->text(), "Blue: Delta");
}

TEST_F(ResultControls, TheDecidingGameOfTheLastMatchLeavesNothingToPlay) {
  // The fixture's schedule ends in a best-of-one. With the best-of-three last, a score of 1-0 is
  // on show before the deciding game. The teams survive the clearing, so their ids can be used
  // again.
  tournament_.clear_matches_and_game_history();
  add_match(alpha_, bravo_, 1);
  add_match(charlie_, delta_, 3);
  Ui& window = open_window();
  window.on_team1win_click();
  EXPECT_EQ(form_of(window).up_next_match->text(), "nothing, go home");  // the last match is current
  window.on_team1win_click();
  // Swapped before the deciding game, so that the swapstate check further down shows a reset even
  // when no match follows.
  window.swap_red_blue();
  window.on_team1win_click();  // 2-0 decides the last match

  const FormWidgets& form = form_of(window);
  // Without a current match the win and swap buttons are disabled, though the win buttons keep the
  // names of the match just finished. Undo stays enabled because there are games to take back.
  EXPECT_FALSE(form.team1_win_button->isEnabled());
  EXPECT_FALSE(form.team2_win_button->isEnabled());
  EXPECT_EQ(form.team1_win_button->text(), "Charlie Win");
  EXPECT_EQ(form.team2_win_button->text(), "Delta Win");
  EXPECT_FALSE(form.swap_button->isEnabled());
  EXPECT_TRUE(form.undo_button->isEnabled());
  // Score and best-of keep what they showed before the deciding game.
  EXPECT_EQ(form.team1_score_label->text(), "1");
  EXPECT_EQ(form.team2_score_label->text(), "0");
  EXPECT_EQ(form.best_of_count_label->text(), "3");
  // Strike-out marks a finished match and bold the current one, so here each row has the first and
  // none the second.
  for (int row = 0; row < form.schedule_list_widget->count(); ++row) {
    EXPECT_TRUE(form.schedule_list_widget->item(row)->font().strikeOut()) << row;
    EXPECT_FALSE(form.schedule_list_widget->item(row)->font().bold()) << row;
  }
  EXPECT_EQ(form.up_next_match->text(), "nothing, go home");
  EXPECT_FALSE(window.swapstate());

  // With no match current a game records nothing, yet the labels are written again.
  remove_label("current-match-scores.txt");
  window.on_team2win_click();
  // One game from the first match and two from the last make three; the click just above added
  // none. The label file gives the final 2-0, while the score labels in the window stay at 1-0.
  EXPECT_EQ(tournament_.game_history.size(), 3u);
  EXPECT_EQ(label_file("current-match-scores.txt"), "2\n0\n");
}

namespace {

// One undo scenario; blue_after is the complete text of the blue label, prefix included.
struct UndoCase {
  const char* name;
  int games_before_swap;  // games recorded (all for the first team) before swapping
  // Does double duty: it is the expected swap state after the undo, and it decides whether a game
  // is played after the swap.
  bool swap_kept;
  const char* blue_after;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the struct's raw bytes.
void PrintTo(const UndoCase& c, std::ostream* os) { *os << c.name; }

class UndoSwap : public ResultControls, public ::testing::WithParamInterface<UndoCase> {};

}  // namespace

TEST_P(UndoSwap, UndoResetsTheSwapOnlyWhenItMovesTheCurrentMatch) {
  const UndoCase& undo_case = GetParam();
  Ui& window = open_window();
  for (int game = 0; game < undo_case.games_before_swap; ++game) window.on_team1win_click();
  window.swap_red_blue();
  // In the kept case this takes Charlie vs Delta to 1-0, and the undo returns it to 0-0 with the
  // same match current. In the other case the newest game is Alpha's win, so the undo reaches back
  // into the first match.
  if (undo_case.swap_kept) window.on_team1win_click();  // a game inside the swapped match

  form_of(window).undo_button->click();

  EXPECT_EQ(window.swapstate(), undo_case.swap_kept);
  EXPECT_EQ(control_state_.swapstate.load(), undo_case.swap_kept);
  EXPECT_EQ(form_of(window).blue_label->text(), undo_case.blue_after);
  // The prefix "Blue: " is six characters long, so "Blue: Delta" becomes "Delta", plus the newline
  // that ends the name file.
  const std::string expected_file = std::string(undo_case.blue_after).substr(6) + "\n";
  EXPECT_EQ(label_file("current-match-blue-name.txt"), expected_file);
}

// The lambda turns each case name into the suffix of the test name, so the names must be unique
// within the suite and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    ResultControls, UndoSwap,
    ::testing::Values(
        // Swapped during the second match, then its first game is undone: same match, swap kept.
        UndoCase{"game_inside_match", 1, true, "Blue: Delta"},
        // Swapped while the second match was current, then the game that decided the first
        // match is undone: the first match is current again and unswapped.
        UndoCase{"deciding_game", 1, false, "Blue: Alpha"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResultControls, UndoWithAnEmptyHistoryDoesNothing) {
  Ui& window = open_window();
  window.swap_red_blue();
  // Called directly because the undo button is disabled while the history is empty, and click()
  // does nothing on a disabled button. The swap made before shows that such an undo does not reset
  // it.
  window.undo_last_game();
  EXPECT_TRUE(window.swapstate());
  EXPECT_TRUE(tournament_.game_history.empty());
  EXPECT_TRUE(error_log_lines().empty());
}

namespace {

// One command and whether it must write the label files while automatic writing is off.
struct WriteCase {
  const char* name;
  // Takes the window as an argument because the cases are built before a test opens one.
  std::function<void(Ui&)> command;
  bool writes_labels;
};
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class AutoWriteOff : public ResultControls, public ::testing::WithParamInterface<WriteCase> {};

}  // namespace

TEST_P(AutoWriteOff, OnlyGamesAndSwapsStillWriteTheLabels) {
  config_->set_auto_write_to_stream(false);
  Ui& window = open_window();
  // This game gives the undo case something to take back and makes Charlie vs Delta current. It
  // writes labels itself, so the file is removed afterwards; if the file exists at the end, the
  // command under test wrote it.
  window.on_team1win_click();
  remove_label("current-match-teams.txt");

  GetParam().command(window);

  EXPECT_EQ(label_exists("current-match-teams.txt"), GetParam().writes_labels);
}

INSTANTIATE_TEST_SUITE_P(
    ResultControls, AutoWriteOff,
    ::testing::Values(WriteCase{"game", [](Ui& window) { window.on_team2win_click(); }, true},
                      WriteCase{"swap", [](Ui& window) { window.swap_red_blue(); }, true},
                      WriteCase{"undo", [](Ui& window) { window.undo_last_game(); }, false},
                      WriteCase{"reorder",
                                [](Ui& window) {
                                  // After the opening game rows 1 and 2 are both unstarted, so
                                  // this move is accepted. Row 0 is finished, and a move across it
                                  // would be refused.
                                  form_of(window).match_list_widget->setCurrentRow(1);
                                  window.match_move_down();
                                },
                                false},
                      WriteCase{"refresh_button", [](Ui& window) { window.force_refresh_stream(); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResultControls, AReorderOfUnstartedMatchesRebuildsTheListsAndKeepsTheSwap) {
  Ui& window = open_window();
  window.swap_red_blue();
  form_of(window).match_list_widget->setCurrentRow(0);
  // click() has no effect on a disabled button, so the button is enabled by hand first.
  form_of(window).match_move_down_button->setEnabled(true);
  form_of(window).match_move_down_button->click();

  // Alpha vs Bravo went down one place, which makes Charlie vs Delta the current match. Unlike an
  // undo that changes the current match, a reorder keeps the swap, so the second team, Delta, is
  // on blue below.
  EXPECT_EQ(tournament_.schedule, (std::vector<std::string>{second_, first_, third_}));
  EXPECT_EQ(row_texts(form_of(window).match_list_widget).at(0), "Charlie vs Delta, BO3");
  EXPECT_EQ(row_texts(form_of(window).schedule_list_widget).at(0), "Charlie vs Delta, 0-0, BO3");
  EXPECT_TRUE(form_of(window).schedule_list_widget->item(0)->font().bold());
  EXPECT_EQ(form_of(window).team1_win_button->text(), "Charlie Win");
  EXPECT_FALSE(form_of(window).match_move_up_button->isEnabled());
  // Disabled again after the move, although the test itself had enabled it.
  EXPECT_FALSE(form_of(window).match_move_down_button->isEnabled());
  EXPECT_TRUE(window.swapstate());
  EXPECT_EQ(form_of(window).blue_label->text(), "Blue: Delta");
  EXPECT_EQ(label_file("current-match-blue-name.txt"), "Delta\n");
  EXPECT_TRUE(dialogs_.messages().empty());
}

TEST_F(ResultControls, MovingPastEitherEndOfTheScheduleOrWithoutASelectionDoesNothing) {
  Ui& window = open_window();
  const auto schedule_before = tournament_.schedule;
  // Three moves with nowhere to go: no selection (row -1), the first row up, and the last of rows
  // 0 to 2 down. Each must pass silently, without the dialog that a refused move brings up.
  form_of(window).match_list_widget->setCurrentRow(-1);
  window.match_move_up();
  form_of(window).match_list_widget->setCurrentRow(0);
  window.match_move_up();
  form_of(window).match_list_widget->setCurrentRow(2);
  window.match_move_down();
  EXPECT_EQ(tournament_.schedule, schedule_before);
  EXPECT_TRUE(dialogs_.messages().empty());
}

namespace {

// A move between two neighbouring rows whose states differ; up set to false means down.
struct RefusedMove {
  const char* name;
  int games;  // games for the first team before the move
  int row;
  bool up;
};
void PrintTo(const RefusedMove& c, std::ostream* os) { *os << c.name; }

class RefusedReorder : public ResultControls, public ::testing::WithParamInterface<RefusedMove> {};

}  // namespace

TEST_P(RefusedReorder, MixedStatesAreRefusedWithTheDialogAndNothingChanges) {
  Ui& window = open_window();
  // One game finishes Alpha vs Bravo and leaves Charlie vs Delta at 0-0. A second game goes to
  // Charlie, giving 1-0 next to Echo vs Foxtrot at 0-0.
  for (int game = 0; game < GetParam().games; ++game) window.on_team1win_click();
  const auto schedule_before = tournament_.schedule;
  const QStringList rows_before = row_texts(form_of(window).schedule_list_widget);
  form_of(window).match_list_widget->setCurrentRow(GetParam().row);
  GetParam().up ? window.match_move_up() : window.match_move_down();

  EXPECT_EQ(tournament_.schedule, schedule_before);
  EXPECT_EQ(row_texts(form_of(window).schedule_list_widget), rows_before);
  // Ends the test if the dialog is missing, because the next line reads element 0.
  ASSERT_EQ(dialogs_.messages().size(), 1u);
  // Copied on purpose: messages() returns a temporary vector, and a reference to its element would
  // dangle after this line.
  const ScriptedDialogs::Shown dialog = dialogs_.messages()[0];
  EXPECT_EQ(dialog.kind, ScriptedDialogs::Kind::Critical);
  EXPECT_EQ(dialog.title, "Can't swap mixed match states!");
  EXPECT_EQ(dialog.text,
            "REARRANGE_MIXED_FINISH_STATE: Cannot swap a match that's finished with one that's not, or one that's "
            "in progress with one that's not started. Consider undoing your results first.");
}

INSTANTIATE_TEST_SUITE_P(ResultControls, RefusedReorder,
                         ::testing::Values(
                             // The current match up next to the finished first one.
                             RefusedMove{"finished_with_unfinished", 1, 1, true},
                             // The second match in progress (1-0) down next to one not started.
                             RefusedMove{"in_progress_with_not_started", 2, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResultControls, ClearingRemovesMatchesAndResultsButKeepsTeamsSwapAndLabelFiles) {
  Ui& window = open_window();
  window.on_team1win_click();
  window.swap_red_blue();
  // Lets the passes for the game and the swap finish, so the label check at the end reads a
  // settled file.
  window.wait_for_label_passes();

  form_of(window).clear_matches_button->click();

  EXPECT_TRUE(tournament_.schedule.empty());
  EXPECT_TRUE(tournament_.game_history.empty());
  EXPECT_EQ(form_of(window).match_list_widget->count(), 0);
  EXPECT_EQ(form_of(window).schedule_list_widget->count(), 0);
  // One row more than the six teams added in SetUp.
  EXPECT_EQ(form_of(window).team_list_widget->count(), 7);
  // Alpha's point came from the game history, so it goes when the history is cleared.
  EXPECT_EQ(row_texts(form_of(window).standings_list_widget).at(0), "Alpha: 0");
  EXPECT_EQ(form_of(window).team1_win_button->text(), "No Matches Configured");
  EXPECT_FALSE(form_of(window).team1_win_button->isEnabled());
  EXPECT_FALSE(form_of(window).undo_button->isEnabled());
  // Clearing leaves no current match but keeps the swap, whereas deciding the last match resets
  // it.
  EXPECT_TRUE(window.swapstate());
  // No pass: the labels still show the old matches.
  EXPECT_EQ(label_file("current-match-teams.txt"), "Charlie vs Delta\n");
}

TEST_F(ResultControls, AGameWhoseLabelsCannotBeWrittenIsLoggedAndTheWindowCarriesOn) {
  // A label folder below a regular file cannot be made, even by root.
  std::ofstream(folder() + "/not-a-folder") << "x";
  tournament_.output_folder = folder() + "/not-a-folder/streamlabels/";
  Ui& window = open_window();
  // Counted once the window is open, so errors logged before this point do not pass for the
  // game's.
  const std::size_t errors_before = error_log_lines().size();

  form_of(window).team1_win_button->click();
  window.wait_for_label_passes();  // the labels are written off the GUI thread

  // The failed label write does not take the game back: it stays recorded and the window moves on
  // to the second match.
  EXPECT_EQ(tournament_.game_history.size(), 1u);
  EXPECT_EQ(form_of(window).team1_win_button->text(), "Charlie Win");
  EXPECT_GT(error_log_lines().size(), errors_before);
  EXPECT_TRUE(dialogs_.messages().empty());
}

TEST_F(ResultControls, ARefreshThatMeetsInconsistentDataIsLoggedWithoutADialog) {
  Ui& window = open_window();
  // Gives the second match a team id that the tournament does not know. This happens after the
  // window has opened, so opening it still meets consistent data.
  tournament_.matches.at(second_).teams = {charlie_, "ghost"};
  const std::size_t dialogs_before = dialogs_.messages().size();

  window.force_refresh_ui();
  window.on_team1win_click();  // the refresh after the game meets the ghost too

  EXPECT_EQ(dialogs_.messages().size(), dialogs_before);
  const auto errors = error_log_lines();
  // One error is expected from the forced refresh and one from the refresh after the game. The
  // forced one must come first, so this also relies on no error being logged while the window
  // opened.
  ASSERT_GE(errors.size(), 2u);
  EXPECT_NE(errors[0].find("force_refresh_ui failed: ResourceNotFound"), std::string::npos) << errors[0];
  EXPECT_EQ(tournament_.game_history.size(), 1u);
}
