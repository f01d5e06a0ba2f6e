/*
 * Checks that results survive a replaced tournament and a restart. Commands given through the
 * window change the tournament, the recovery writer saves it beside the configured file, and the
 * tests read those files back to count the games in them. The restart test ends one run, then
 * builds a second core and window over the same folder. File checks come after a wait for the
 * writer, and the configured file is compared with its earlier content to show it was left alone.
 */
#include "window_fixture.h"

#include "base/file_io.h"
#include "app/persistence/recovery_files.h"
#include "app/persistence/recovery_start.h"
#include "app/persistence/tournament_file.h"
#include "app/persistence/tournament_setup.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>

#include <filesystem>
#include <optional>
#include <utility>

namespace {

using RecoveryWindow = WindowTest;

// Loads the file into a fresh Tournament, so the count comes from what is on disk and not from the
// tournament the window is showing.
int games_in(const std::string& file) {
  Tournament loaded;
  load_from(loaded, file);
  return static_cast<int>(loaded.game_history.size());
}

}  // namespace

// Every command ends in the one refresh, so the recovery file follows the
// window without any command doing more than saying what it changed.
TEST_F(RecoveryWindow, TheRecoveryFileFollowsTheWindowAndAReplacedTournamentIsKept) {
  const std::string owls = add_team("Night Owls", "OWL");
  add_match(owls, add_team("Larks", "LRK"), 3);
  Ui& window = open_window();
  const std::string configured = folder() + "/default-tournament.json";
  // Read before the first click, as the reference for showing that a played game goes to the
  // recovery file and not into the configured one.
  const std::string file_before = read_whole_file(configured);
  const RecoveryFolder recovery = RecoveryFolder::in(folder());
  const auto generation = control_state_.tournament_generation.load();

  form_of(window).team1_win_button->click();
  // The file is read directly afterwards, so the writer must have finished; otherwise the count
  // could come from an earlier state.
  recovery_writer_.wait_until_written();
  EXPECT_EQ(games_in(recovery.latest), 1);
  EXPECT_EQ(read_whole_file(configured), file_before);
  EXPECT_EQ(control_state_.tournament_generation.load(), generation) << "a game replaces nothing";

  Tournament other;
  other.add_team(Team{"other", "Other", "OTH", 0, "", ""});
  const std::string other_file = save_to(other, folder() + "/other.json");
  // The answer has to be in place before the trigger, because the open command asks the dialogs
  // for a file while it runs.
  dialogs_.file_answers = {QString::fromStdString(other_file)};
  form_of(window).actionOpen->trigger();
  recovery_writer_.wait_until_written();
  EXPECT_EQ(control_state_.tournament_generation.load(), generation + 1);
  // The latest file now belongs to the opened tournament, which has no games. The game played
  // before must therefore turn up in the kept copy checked below.
  EXPECT_EQ(games_in(recovery.latest), 0);
  const QStringList kept = QDir(QString::fromStdString(recovery.folder)).entryList({"*-default-tournament.json"});
  ASSERT_EQ(kept.size(), 1) << kept.join(", ").toStdString();
  const std::string kept_file = recovery.folder + "/" + kept[0].toStdString();
  EXPECT_EQ(games_in(kept_file), 1);

  // File → Recover… starts in the recovery folder and opens the kept copy as Open would.
  dialogs_.shown.clear();
  dialogs_.file_answers = {QString::fromStdString(kept_file)};
  form_of(window).actionRecover->trigger();
  ASSERT_EQ(dialogs_.open_folders.size(), 2u);
  EXPECT_EQ(dialogs_.open_folders[0], QString());
  EXPECT_EQ(dialogs_.open_folders[1], QString::fromStdString(recovery.folder));
  EXPECT_EQ(tournament_.game_history.size(), 1u);
  // Recover replaces the tournament just as Open did, so the generation is two above the start:
  // one for each replacement.
  EXPECT_EQ(control_state_.tournament_generation.load(), generation + 2);
}

TEST_F(RecoveryWindow, RecoverIsANewEntryOfTheFileMenuAfterTheImports) {
  Ui& window = open_window();
  // The menu is found through an action known to be in it. value(0) gives null when the action has
  // no widget, which the assertion catches before the menu is used.
  QWidget* file_menu = form_of(window).actionOpen->associatedWidgets().value(0);
  ASSERT_NE(file_menu, nullptr);
  const QList<QAction*> entries = file_menu->actions();
  const int last_import = entries.indexOf(import_entry(window, "startgg"));
  // indexOf gives -1 for a missing entry. Without this check, last_import + 1 would be 0 and the
  // next comparison would look at the first entry of the menu.
  ASSERT_GE(last_import, 0);
  EXPECT_EQ(entries.value(last_import + 1), form_of(window).actionRecover);
  EXPECT_EQ(form_of(window).actionRecover->text(), "Recover…");
  EXPECT_EQ(entries.count(form_of(window).actionRecover), 1);
}

TEST_F(RecoveryWindow, SetUpSaysWhatBecameOfTheLastRunsResults) {
  add_team("Recovered", "REC");
  // Constructed without being set up, so that the test can pass its own recovery outcome to
  // setup().
  Ui& window = construct_window();
  window.setup(StartRecovery{StartRecovery::Outcome::recovered, "", ""});
  EXPECT_EQ(window.statusBar()->currentMessage(), "Recovered the results of the last run; Save with Results keeps them");
  EXPECT_TRUE(row_texts(form_of(window).team_list_widget).contains("REC: Recovered")) << "the configured file is not loaded";
  // The first window is destroyed before the second is constructed over the same fixture state.
  window_.reset();

  Ui& refused = construct_window();
  refused.setup(StartRecovery{StartRecovery::Outcome::unreadable, "it is not valid JSON", ""});
  EXPECT_EQ(refused.statusBar()->currentMessage(),
            "The results of the last run could not be recovered: it is not valid JSON");
}

// Teams and a match built by hand in the window, a game played, nothing saved:
// the clean end keeps it all, and the next start opens the kept copy, names it
// in the status bar and leaves the configured file alone.
TEST_F(RecoveryWindow, WorkBuiltByHandAndNeverSavedComesBackAfterACleanEnd) {
  const RecoveryFolder recovery = RecoveryFolder::in(folder());
  const std::string configured = folder() + "/default-tournament.json";
  std::string file_before;
  std::optional<std::string> kept;
  {
    // The marker lives in this block so that the first run is over before the marker of the next
    // run is made further down.
    RunMarker run(recovery, log_);
    Ui& window = open_window();
    file_before = read_whole_file(configured);
    const FormWidgets& form = form_of(window);
    for (const auto& [name, tricode] : {std::pair{"Night Owls", "OWL"}, std::pair{"Larks", "LRK"}}) {
      form.add_team_name_field->setText(name);
      form.add_team_tricode_field->setText(tricode);
      form.add_team_button->click();
    }
    // The indexes follow the order in which the teams were added: 0 is Night Owls and 1 is Larks.
    form.add_match_team1_dropdown->setCurrentIndex(0);
    form.add_match_team2_dropdown->setCurrentIndex(1);
    form.add_match_button->click();
    ASSERT_EQ(tournament_.schedule.size(), 1u);
    form.team1_win_button->click();
    window.wait_for_label_passes();
    // The path returned here goes to end_cleanly(), and its file name is what the restarted window
    // must show in its status bar.
    kept = recovery_writer_.keep_unsaved_changes();
    run.end_cleanly(kept);
  }
  ASSERT_TRUE(kept) << "the tournament differs from its file";
  window_.reset();

  // The this-> is required: the new variable already hides the member function of the same name
  // inside its own initialiser.
  const std::unique_ptr<Core> restarted_core = this->restarted_core(*config_, true);
  Tournament& restarted = restarted_core->tournament();
  setup(restarted, folder());
  RunMarker next(recovery, log_);
  // Recovery runs after setup() has filled the tournament and before the window is built, so the
  // window's first display already shows the reopened copy.
  const StartRecovery start = recover_last_run(restarted, recovery, next.last_run_cut_short(), config_->open_file(), log_);
  ASSERT_EQ(start.outcome, StartRecovery::Outcome::reopened);
  Ui restarted_window(restarted_core->config(), restarted, settings_, folder(), dialogs_, restarted_core->service(),
                      restarted_core->pipeline(), restarted_core->label_passes(), log_);
  restarted_window.setup(start);
  restarted_window.wait_for_label_passes();
  const QString copy_name = QString::fromStdString(std::filesystem::path(*kept).filename().string());
  EXPECT_TRUE(copy_name.endsWith("-default-tournament.json")) << copy_name.toStdString();
  EXPECT_EQ(restarted_window.statusBar()->currentMessage(),
            "Opened the unsaved changes of the last run from recovery/" + copy_name + "; Save with Results keeps them");
  EXPECT_TRUE(row_texts(form_of(restarted_window).team_list_widget).contains("OWL: Night Owls"));
  EXPECT_EQ(row_texts(form_of(restarted_window).match_list_widget).size(), 1);
  EXPECT_EQ(restarted.game_history.size(), 1u);
  EXPECT_EQ(read_whole_file(configured), file_before);
}

