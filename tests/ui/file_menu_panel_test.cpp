/*
 * Drives the File menu through a real window and checks what the user, the disk and the next start
 * get to see. A test fills tournament_ and config_, opens the window, queues answers in dialogs_,
 * triggers a menu action and then compares the dialogs shown, the files written, the configuration
 * and the widgets. Answers have to be queued before the trigger, because the action takes them
 * while it runs. The configuration is checked both in memory and on disk, since an action may
 * change one without the other.
 */
#include "window_fixture.h"

#include "app/persistence/config_loader.h"
#include "base/file_io.h"
#include "base/json_syntax.h"
#include "app/persistence/tournament_file.h"
#include "app/persistence/tournament_setup.h"

#include <QAction>
#include <QCoreApplication>
#include <QTimer>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>

#include <filesystem>
#include <fstream>

namespace {

using FileMenu = WindowTest;

// Qt separates the entries of a file filter with ";;". The open dialog and both Save As dialogs
// are expected to offer this same pair.
const QString kTournamentFilter = "Tournament JSON (*.json);;All Files (*)";

// A missing file gives an empty string instead of a failed read, so a before and after comparison
// also works when no configuration has been saved yet.
std::string config_on_disk(const Config& config) {
  return is_regular_file(config.path()) ? read_whole_file(config.path()) : std::string();
}

// A tournament file with one team and one match, written the way the program writes it.
std::string write_tournament_file(const std::string& data_folder, const std::string& name) {
  // The file comes from a second Tournament, so the fixture's own tournament_ does not know
  // "file-team" until the file is opened.
  Tournament other;
  setup(other, data_folder);
  Team team;
  team.id = "file-team";
  team.name = "From File";
  team.tricode = "FIL";
  other.add_team(team);
  Match match;
  // Teams are named by id. The second side is the placeholder, which is why the opened match reads
  // "From File vs TBD".
  match.teams = {"file-team", PLACEHOLDER_ID};
  other.add_match(match);
  return save_to(other, data_folder + "/" + name);
}

}  // namespace

// Saves three times from one window, then builds a second core and window from the folder alone to
// see which file the next start picks up.
TEST_F(FileMenu, SaveAsAddsJsonRecordsTheWrittenNameAndTheNextStartLoadsIt) {
  struct Case {
    const char* chosen;
    // The suffix is added where it is missing: "finals" becomes "finals.json", while "semis.json"
    // keeps its name and does not become "semis.json.json".
    const char* written;
    bool state;
  };
  // The order matters. The last case is a plain save, so the restart below must load semis.json
  // and find no results in it.
  const Case cases[] = {
      {"finals", "finals.json", false},
      {"finals-state", "finals-state.json", true},
      {"semis.json", "semis.json", false},
  };
  const std::string owls = add_team("Night Owls", "OWL");
  add_match(owls, add_team("Larks", "LRK"), 3);
  // Records a game, so that the empty history after the restart shows that the plain save left it
  // out and not that there was none.
  tournament_.game_complete(0);
  Ui& window = open_window();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.chosen);
    // Without this, the count and shown[0] below would still refer to the dialog of the case
    // before.
    dialogs_.shown.clear();
    dialogs_.file_answers = {QString::fromStdString(folder() + "/" + test.chosen)};
    (test.state ? form_of(window).actionSaveAsState : form_of(window).actionSaveAs)->trigger();

    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].kind, ScriptedDialogs::Kind::SaveFile);
    EXPECT_EQ(dialogs_.shown[0].title, "Save Tournament As..");
    EXPECT_EQ(dialogs_.shown[0].text, kTournamentFilter);
    EXPECT_TRUE(dialogs_.shown[0].has_parent);
    const std::string written = folder() + "/" + test.written;
    ASSERT_TRUE(is_regular_file(written));
    const Json file = parse_json_text(read_whole_file(written));
    EXPECT_EQ(file.contains("game_history"), test.state);
    // Save As makes the written file the configured one in memory, and the next check reads the
    // same name back from the saved configuration.
    EXPECT_EQ(config_->open_file(), written);
    EXPECT_EQ(parse_json_text(config_on_disk(*config_))["openfile"], written);
  }

  // Start again from what is on disk: the last file written is loaded.
  window_.reset();
  // The configuration is loaded from the folder and not copied from config_, so the restart knows
  // nothing that was not saved.
  const std::unique_ptr<Core> restarted_core = this->restarted_core(load_config(folder()).config, false);
  Tournament& restarted = restarted_core->tournament();
  setup(restarted, folder());
  // Declared after restarted_core and therefore destroyed before it, as the window works on the
  // core's configuration, tournament and service.
  Ui restarted_window(restarted_core->config(), restarted, settings_, folder(), dialogs_, restarted_core->service(),
                      restarted_core->pipeline(), restarted_core->label_passes(), log_);
  restarted_window.setup();
  restarted_window.wait_for_label_passes();
  EXPECT_EQ(restarted_core->config().open_file(), folder() + "/semis.json");
  EXPECT_TRUE(restarted.teams.contains(owls));
  EXPECT_EQ(restarted.schedule.size(), 1u);
  EXPECT_TRUE(restarted.game_history.empty()) << "a plain save keeps no results";
  // Three rows for two teams: the list also shows the placeholder.
  EXPECT_EQ(form_of(restarted_window).team_list_widget->count(), 3);
}

// No file answer is queued here, which the scripted dialogs treat as a cancelled dialog.
TEST_F(FileMenu, CancelledFileDialogsChangeNothing) {
  Ui& window = open_window();
  const Config config_before = *config_;
  for (QAction* action : {form_of(window).actionOpen, form_of(window).actionSaveAs, form_of(window).actionSaveAsState}) {
    action->trigger();
  }
  EXPECT_EQ(*config_, config_before);
  EXPECT_TRUE(dialogs_.messages().empty());
  // One dialog for each action. This proves that the three actions did ask, so the unchanged
  // configuration is not due to a trigger that had no effect.
  EXPECT_EQ(dialogs_.shown.size(), 3u);
}

// Save leaves the results out: its tooltip says so before, the status bar after.
TEST_F(FileMenu, EverySaveWritesItsFileAndSaysWhetherTheResultsWentIn) {
  struct Case {
    // A pointer to member lets the table be written before the window exists. It is resolved
    // against the open form inside the loop.
    QAction* FormWidgets::*action;
    const char* chosen;  // the Save As dialog's answer; null: the configured file
    bool with_results;
  };
  // The two saves to the configured file come first, before a Save As changes which file that is.
  const Case cases[] = {{&FormWidgets::actionSave, nullptr, false},
                        {&FormWidgets::actionSaveState, nullptr, true},
                        {&FormWidgets::actionSaveAs, "plain.json", false},
                        {&FormWidgets::actionSaveAsState, "full.json", true}};
  add_match(add_team("Night Owls", "OWL"), add_team("Larks", "LRK"), 3);
  tournament_.game_complete(1);
  Ui& window = open_window();
  EXPECT_EQ(window.statusBar()->currentMessage(), "") << "the first start writes its file without a notice";
  EXPECT_TRUE(window.menuBar()->findChild<QMenu*>("menuFile")->toolTipsVisible());
  for (const Case& test : cases) {
    QAction* action = form_of(window).*test.action;
    SCOPED_TRACE(action->text().toStdString());
    const std::string written =
        test.chosen ? folder() + "/" + test.chosen : *config_->open_file();
    // The first start or an earlier case may have left this file behind. Once it is removed,
    // finding it after the trigger proves that this action wrote it.
    std::filesystem::remove(written);
    if (test.chosen) dialogs_.file_answers.push_back(QString::fromStdString(written));
    action->trigger();
    ASSERT_TRUE(is_regular_file(written));
    const Json file = parse_json_text(read_whole_file(written));
    EXPECT_EQ(file.contains("game_history"), test.with_results);
    // The file holds the two added teams and not the placeholder, although the window lists it
    // beside them.
    EXPECT_EQ(file["teams"].size(), 2u);
    const QString where = test.chosen ? "a file you choose" : "the tournament file";
    const QString results = test.with_results ? " with the results" : ", without the results";
    // For the plain Save this adds up to "Write the teams, matches and settings to the tournament
    // file, without the results (scores, recorded games, match on air)".
    EXPECT_EQ(action->toolTip(), "Write the teams, matches and settings to " + where + results +
                                     " (scores, recorded games, match on air)");
    EXPECT_EQ(action->statusTip(), action->toolTip());
    EXPECT_EQ(window.statusBar()->currentMessage(),
              QString(test.with_results ? "Saved the teams, matches, settings and results to "
                                        : "Saved the teams, matches and settings without the results to ") +
                  QString::fromStdString(written));
  }
  EXPECT_TRUE(dialogs_.messages().empty()) << "no message box on success";
}

// Opening a file ends the tie to a Challonge import but keeps the FACEIT entries, so both sets are
// filled first to tell a reset value from a kept one.
TEST_F(FileMenu, OpenLoadsTheFileResetsTheChallongeKeysAndSavesTheConfiguration) {
  const std::string path = write_tournament_file(folder(), "league.json");
  config_->set_provider_value("use_challonge", true);
  config_->set_provider_value("challonge_id", "abc123");
  config_->set_provider_value("use_faceit", true);
  config_->set_provider_value("faceit_id", "champ-1");
  config_->set_provider_value("tournament_provider", "faceit");
  Ui& window = open_window();
  dialogs_.file_answers = {QString::fromStdString(path)};

  form_of(window).actionOpen->trigger();

  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].kind, ScriptedDialogs::Kind::OpenFile);
  EXPECT_EQ(dialogs_.shown[0].title, "Select a tournament file");
  EXPECT_EQ(dialogs_.shown[0].text, kTournamentFilter);
  EXPECT_TRUE(dialogs_.shown[0].has_parent);
  EXPECT_TRUE(tournament_.teams.contains("file-team"));
  EXPECT_EQ(config_->open_file(), path);
  EXPECT_EQ(config_->provider_value("use_challonge"), Json(false));
  // The reset value is JSON false for the id as well, even though the entry held a string before.
  EXPECT_EQ(config_->provider_value("challonge_id"), Json(false));
  EXPECT_EQ(config_->provider_value("use_faceit"), Json(true));
  EXPECT_EQ(config_->provider_value("faceit_id"), Json("champ-1"));
  EXPECT_EQ(config_->provider_value("tournament_provider"), Json("faceit"));
  // Compares parsed JSON and not text, so the layout of the saved file does not matter. Equality
  // shows that Open saved the reset entries too.
  EXPECT_EQ(parse_json_text(config_on_disk(*config_)), config_json(*config_));
  EXPECT_EQ(row_texts(form_of(window).team_list_widget), (QStringList{"FIL: From File", "TBD: TBD"}));
  // The match was written without a best-of of its own and is listed as BO1.
  EXPECT_EQ(row_texts(form_of(window).match_list_widget), QStringList{"From File vs TBD, BO1"});
  EXPECT_EQ(label_file("current-match-teams.txt"), "From File vs TBD\n");
}

// The failed load has to leave four things alone: tournament, configuration in memory,
// configuration on disk and window. Copies taken before the loop serve as the reference for each
// case.
TEST_F(FileMenu, OpeningABrokenFileLeavesTournamentAndConfigurationAsTheyWere) {
  const std::string owls = add_team("Night Owls", "OWL");
  add_match(owls, add_team("Larks", "LRK"), 3);
  Ui& window = open_window();
  config_->set_provider_value("use_challonge", true);  // in memory only, so a save would show
  const std::string disk_before = config_on_disk(*config_);
  const Config config_before = *config_;
  const Tournament tournament_before = tournament_;
  struct Case {
    const char* name;
    const char* content;
  };
  // Three ways to fail: text that ends in the middle of an array, valid JSON where a match has a
  // string for its teams, and a number beyond the range of a double, whose largest value is about
  // 1.8e308.
  const Case cases[] = {
      {"not-json.json", "{\"teams\": ["},
      {"bad-match.json", "{\"teams\": [], \"matches\": [{\"id\": \"m\", \"teams\": \"nope\"}]}"},
      {"huge-number.json", "{\"default_best_of\": 1e999}"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    dialogs_.shown.clear();
    // The stream is a temporary that is destroyed at the end of this statement, so the content is
    // flushed and the file closed before Open reads it.
    std::ofstream(folder() + "/" + test.name) << test.content;
    dialogs_.file_answers = {QString::fromStdString(folder() + "/" + test.name)};
    form_of(window).actionOpen->trigger();

    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.messages()[0].title, "An unexpected error occurred.");
    // The file is at fault: the dialog names it and asks for no bug report.
    const std::string text = dialogs_.messages()[0].text.toStdString();
    EXPECT_NE(text.find(folder() + "/" + test.name), std::string::npos) << text;
    EXPECT_EQ(text.find("Consider logging this as a bug"), std::string::npos) << text;
    EXPECT_EQ(tournament_.teams, tournament_before.teams);
    EXPECT_EQ(tournament_.schedule, tournament_before.schedule);
    EXPECT_EQ(*config_, config_before);
    EXPECT_EQ(config_on_disk(*config_), disk_before);
    EXPECT_EQ(form_of(window).match_list_widget->count(), 1);
  }
  // A file that is not there at all.
  dialogs_.file_answers = {QString::fromStdString(folder() + "/missing.json")};
  // For a missing file the state alone is checked, not the wording or number of messages.
  form_of(window).actionOpen->trigger();
  EXPECT_EQ(*config_, config_before);
  EXPECT_EQ(tournament_.teams, tournament_before.teams);
}

// New clears teams, matches and results but carries over points, default best-of, the
// placeholder's look and the configured file name.
TEST_F(FileMenu, NewKeepsTheSettingsAndTheFileNameAndSaveThenWritesTheEmptyTournament) {
  const std::string owls = add_team("Night Owls", "OWL");
  add_match(owls, add_team("Larks", "LRK"), 3);
  tournament_.game_complete(0);
  PointsConfig points;
  points.set("win", 3);
  points.set("tie", 1);
  points.set("loss", 0);
  tournament_.edit_points(points);
  tournament_.set_default_best_of(5);
  // Works on a copy of the placeholder, so the new logo takes effect with edit_team and not with
  // the assignment.
  Team placeholder = tournament_.get_placeholder_team();
  placeholder.logo_small = folder() + "/static/custom-tbd.png";
  tournament_.edit_team(placeholder);
  Ui& window = open_window();
  const std::optional<std::string> openfile = config_->open_file();

  form_of(window).actionNew->trigger();

  // The one team left is the placeholder.
  EXPECT_EQ(tournament_.teams.size(), 1u);
  EXPECT_TRUE(tournament_.schedule.empty());
  EXPECT_TRUE(tournament_.game_history.empty());
  EXPECT_EQ(tournament_.current_match, 0);
  EXPECT_EQ(tournament_.get_points_config("win"), 3);
  EXPECT_EQ(tournament_.get_default_best_of(), 5);
  EXPECT_EQ(tournament_.get_placeholder_team().logo_small, folder() + "/static/custom-tbd.png");
  EXPECT_EQ(config_->open_file(), openfile);
  EXPECT_EQ(row_texts(form_of(window).team_list_widget), QStringList{"TBD: TBD"});
  EXPECT_EQ(form_of(window).match_list_widget->count(), 0);
  EXPECT_EQ(form_of(window).standings_list_widget->count(), 0);
  // Nothing of the former match stays on show: the form's texts for no match.
  const FormWidgets& form = form_of(window);
  EXPECT_EQ(form.team1_win_button->text(), "No Matches Configured");
  EXPECT_EQ(form.team2_win_button->text(), "No Matches Configured");
  EXPECT_EQ(form.blue_label->text(), "Blue: —");
  EXPECT_EQ(form.red_label->text(), "Red: —");
  EXPECT_EQ(form.team1_score_label->text(), "0");
  EXPECT_EQ(form.team2_score_label->text(), "0");
  EXPECT_EQ(form.best_of_count_label->text(), "–");
  EXPECT_EQ(form.up_next_match->text(), "nothing, go home");
  EXPECT_EQ(form_of(window).points_on_win_spinbox->value(), 3);
  EXPECT_TRUE(dialogs_.shown.empty()) << "New asks nothing";

  form_of(window).actionSave->trigger();
  // Save goes to the name that was configured before New, so the former content of that file is
  // replaced by the empty tournament.
  const Json file = parse_json_text(read_whole_file(*openfile));
  // Empty although tournament_ still holds one team, because the placeholder is not written to the
  // file.
  EXPECT_TRUE(file["teams"].empty());
  EXPECT_TRUE(file["matches"].empty());
  EXPECT_EQ(file["default_best_of"], 5);
}

// Runs both outcomes of handing the page to the desktop. The attempt is recorded first in either
// case, and a failure adds one warning after it.
TEST_F(FileMenu, HelpOpensTheProjectPageOrSaysItCouldNot) {
  Ui& window = open_window();
  for (const bool desktop_opens : {true, false}) {
    SCOPED_TRACE(desktop_opens);
    dialogs_.shown.clear();
    dialogs_.desktop_opens_urls = desktop_opens;
    form_of(window).actionHelp->trigger();
    ASSERT_FALSE(dialogs_.shown.empty());
    EXPECT_EQ(dialogs_.shown[0].kind, ScriptedDialogs::Kind::OpenUrl);
    EXPECT_EQ(dialogs_.shown[0].text, "https://zentrel.example/project");
    if (desktop_opens) {
      EXPECT_EQ(dialogs_.shown.size(), 1u);
      continue;
    }
    ASSERT_EQ(dialogs_.shown.size(), 2u);
    EXPECT_EQ(dialogs_.shown[1].kind, ScriptedDialogs::Kind::Warning);
    EXPECT_EQ(dialogs_.shown[1].title, "Open Url");
    EXPECT_EQ(dialogs_.shown[1].text, "Could not open url");
    EXPECT_TRUE(dialogs_.shown[1].has_parent);
  }
}

// Exit asks nothing, even with unsaved work, and only leaves the event loop with
// status 0: main then ends the run the one way, as for a closed window or a
// quit signal.
TEST_F(FileMenu, ExitAsksNothingAndLeavesTheEventLoopWithStatusZero) {
  add_team("Unsaved", "UNS");
  Ui& window = open_window();
  // QCoreApplication::exit has no effect before the event loop runs. The zero timer therefore
  // triggers Exit from inside exec.
  QTimer::singleShot(0, &window, [&window] { form_of(window).actionExit->trigger(); });
  // Turns a hang into a failure: after ten seconds exec returns 1 and the comparison below fails.
  QTimer::singleShot(10000, [] { QCoreApplication::exit(1); });  // Exit did not end the loop
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_TRUE(dialogs_.shown.empty());
}
