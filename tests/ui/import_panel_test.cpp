/*
 * Runs the import entries of the File menu against a local fake service and checks what reaches
 * the tournament, the configuration and the window. A test prepares replies, points the provider
 * settings at the fake service, opens the window, queues a tournament code and triggers an entry.
 * The import then runs in the background, so finish_background_work() has to come before the
 * results are checked. Failed, refused and cancelled imports must leave the former tournament in
 * place. The last tests register a provider of their own with a fetch function that needs no
 * network.
 */
#include "window_fixture.h"

#include "app/imports/import_providers.h"
#include "app/persistence/tournament_file.h"
#include "base/file_io.h"
#include "base/json_syntax.h"
#include "support/fake_service.h"
#include "support/test_helpers.h"
#include "support/third_provider.h"
#include "ui/busy_indicator.h"
#include "ui/widget_values.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>

#include <chrono>

namespace {

using ProviderImport = WindowTest;

// Used both as the scripted answer and inside the reply paths, so an import that asked for a
// different code would miss the prepared replies.
const char kCode[] = "spring-cup";
// The closing lines shared by the expected load and access errors.
const char kProviderLine[] = "\n\nPlease check your tournament code, or tournament configuration.";

// A Challonge list reply cut down to its first `count` entries.
std::string first_entries(const std::string& list_body, std::size_t count) {
  Json list = Json::parse(list_body);
  // The minimum keeps the iterator in range: a count of 1 on three entries erases the last two,
  // and a count of 3 or more erases nothing.
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(std::min(count, list.size())), list.end());
  return list.dump();
}

// For "matches" this gives "/v1/tournaments/spring-cup/matches.json".
std::string challonge_path(const std::string& what) {
  return std::string("/v1/tournaments/") + kCode + "/" + what + ".json";
}

// Without an argument this is the path of the championship itself. "/subscription" and
// "/group/g1/bracket" are appended for its teams and for one group's matches.
std::string faceit_path(const std::string& below = "") {
  return std::string("/championships/v1/championship/") + kCode + below;
}

const char kFaceitTeams[] =
    R"({"payload": {"items": [{"team": {"id": "fal", "name": "Falcons"}}, {"team": {"id": "haw", "name": "Hawks"}}]}})";
// The group's key, g1, is the one that appears in the path of the bracket request.
const char kFaceitGroups[] = R"({"payload": {"groups": {"g1": {}}}})";
// m2 stands before m1 here, while the tests expect the schedule m1, m2. m1 is finished 2 to 1 for
// the Falcons, and m2 has no second team yet, which has to come out as the placeholder.
const char kFaceitBracket[] = R"({"payload": {"matches": {
  "m2": {"id": "m2", "bestOf": 3, "status": "created",
         "factions": [{"number": 1, "entity": {"id": "haw", "name": "Hawks"}}, {"number": 2, "entity": null}]},
  "m1": {"id": "m1", "bestOf": 3, "status": "finished",
         "factions": [{"number": 1, "entity": {"id": "fal", "name": "Falcons"}, "score": 2, "winner": true},
                      {"number": 2, "entity": {"id": "haw", "name": "Hawks"}, "score": 1}]}}}})";

// Starts each test with a known team, "former", and a stored API key. Whether "former" is still
// there afterwards tells a replaced tournament from one left alone.
class ImportTest : public WindowTest {
 protected:
  // The base class goes first, since it provides the tournament and configuration that are filled
  // here.
  void SetUp() override {
    WindowTest::SetUp();
    add_team("Former Team", "FOR", "former");
    config_->set_provider_value("challonge_api_key", "secret-key");
    // Saved so that the file on disk exists and already holds the key. Tests that compare its text
    // before and after then see changes made by the import alone.
    save_config(*config_);
  }

  // Both providers are pointed at the same server. Their paths differ, so their replies do not
  // mix.
  void start_service() {
    service_.start();
    settings_.provider_settings["challonge_api"] = service_.base_url();
    settings_.provider_settings["faceit_api"] = service_.base_url();
  }

  // A Challonge reply of `matches` between Night Owls (11) and Larks (12).
  void serve_challonge_with_two_teams(const std::string& matches) {
    service_.reply(challonge_path("matches"), 200, matches);
    // Participant 11 has different values for name and display_name. The tests expect "Night
    // Owls", so the display name has to win.
    service_.reply(challonge_path("participants"), 200, R"([
      {"participant": {"id": 11, "name": "Owls", "display_name": "Night Owls"}},
      {"participant": {"id": 12, "name": "Larks", "display_name": "Larks"}}])");
    start_service();
  }

  std::string config_on_disk() const { return read_whole_file(config_->path()); }

  // Fits imports that end without a status message. After a cancel the status bar shows a text, so
  // that test checks the cursor on its own.
  void expect_not_busy() const {
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(window_->statusBar()->currentMessage().isEmpty());
  }

  // A failed ASSERT in here leaves this helper but not the test that called it, so the caller's
  // further checks still run.
  void expect_load_failure(const std::string& provider) const {
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.messages()[0].title, "An unexpected error occurred.");
    EXPECT_EQ(dialogs_.messages()[0].text.toStdString(),
              "TournamentProviderFail: Error attempting to load " + std::string(kCode) + " from " + provider +
                  ".\n\nThe data was downloaded and was in the correct format but did not contain matches or teams." +
                  kProviderLine);
  }

  // Serves the prepared replies and records the requests it gets, which lets a test prove that
  // nothing was sent.
  FakeService service_;
};

using ChallongeImport = ImportTest;
using FaceitImport = ImportTest;
using ImportBusyIndicator = WindowTest;

}  // namespace

// The full path of a good import: prompt, two requests, replaced tournament, remembered code and
// the notice about best-of.
TEST_F(ChallongeImport, ReplacesTheTournamentRemembersTheCodeAndWarnsAboutBestOf) {
  service_.reply(challonge_path("matches"), 200, provider_data("challonge-bye-open-pending-matches.json"));
  service_.reply(challonge_path("participants"), 200, provider_data("challonge-bye-open-pending-participants.json"));
  start_service();
  Ui& window = open_window();
  const std::string disk_before = config_on_disk();
  const std::optional<std::string> openfile = config_->open_file();
  // Has to be queued before the trigger, as the prompt takes its answer from here.
  dialogs_.text_answers = {QString(kCode)};

  import_entry(window, "challonge")->trigger();
  finish_background_work();

  ASSERT_FALSE(dialogs_.shown.empty());
  EXPECT_EQ(dialogs_.shown[0].kind, ScriptedDialogs::Kind::Text);
  EXPECT_EQ(dialogs_.shown[0].title, "Challonge Tournament ID");
  EXPECT_EQ(dialogs_.shown[0].text, "Paste challonge.com tournament code");
  EXPECT_TRUE(dialogs_.shown[0].has_parent);
  ASSERT_EQ(service_.requests().size(), 2u);
  // The key travels as a request parameter, so error messages elsewhere are checked for not
  // repeating it.
  EXPECT_EQ(service_.requests()[0].params.find("api_key")->second, "secret-key");

  EXPECT_FALSE(tournament_.teams.contains("former"));
  EXPECT_EQ(tournament_.teams.size(), 4u);  // three participants and the placeholder
  EXPECT_EQ(tournament_.schedule.size(), 2u);
  EXPECT_EQ(config_->provider_value("use_challonge"), Json(true));
  // The code is remembered in memory, while the file on disk stays as it was until something else
  // saves the configuration.
  EXPECT_EQ(config_->provider_value("challonge_id"), Json(kCode));
  EXPECT_EQ(config_->open_file(), openfile);
  EXPECT_EQ(config_on_disk(), disk_before) << "the import does not save the configuration";
  ASSERT_EQ(form_of(window).team_list_widget->count(), 4);
  // Teams keep the id the service gave them, and the rows of the list carry it.
  EXPECT_EQ(row_id(form_of(window).team_list_widget->item(0)), "40117001");
  // Checks the name alone and leaves open which short code stands before the colon.
  EXPECT_TRUE(form_of(window).team_list_widget->item(0)->text().endsWith(": Northwind Rooks"));
  EXPECT_EQ(form_of(window).match_list_widget->count(), 2);
  // messages() leaves out the code prompt, which is why it holds one entry here while shown has
  // the prompt as well.
  ASSERT_EQ(dialogs_.messages().size(), 1u);
  EXPECT_EQ(dialogs_.messages()[0].title, "Please read!");
  EXPECT_TRUE(dialogs_.messages()[0].text.startsWith("CHALLONGE_WARNING: Challonge does NOT tell us"));
  expect_not_busy();
}

// An import needs at least two matches and two participants. The cases go below that limit on one
// side at a time and then on both.
TEST_F(ChallongeImport, FewerThanTwoMatchesOrParticipantsLeaveTheTournamentAlone) {
  struct Case {
    const char* name;
    std::size_t matches;
    std::size_t participants;
  };
  const Case cases[] = {{"one match", 1, 3}, {"one participant", 2, 1}, {"nothing", 0, 0}};
  const std::string matches = provider_data("challonge-bye-open-pending-matches.json");
  const std::string participants = provider_data("challonge-bye-open-pending-participants.json");
  start_service();
  Ui& window = open_window();
  const Config config_before = *config_;
  // A copy and not a reference, otherwise the comparison would set the teams against themselves.
  const auto teams_before = tournament_.teams;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    dialogs_.shown.clear();
    // The replies are exchanged while the service is running, so one window goes through the three
    // cases in turn.
    service_.reply(challonge_path("matches"), 200, first_entries(matches, test.matches));
    service_.reply(challonge_path("participants"), 200, first_entries(participants, test.participants));
    dialogs_.text_answers = {QString(kCode)};
    import_entry(window, "challonge")->trigger();
    finish_background_work();

    expect_load_failure("challonge");
    EXPECT_EQ(tournament_.teams, teams_before);
    EXPECT_EQ(*config_, config_before);
    expect_not_busy();
  }
}

TEST_F(ChallongeImport, NoCodeDoesNothing) {
  start_service();
  Ui& window = open_window();
  // The missing value stands for a cancelled prompt, the empty string for one confirmed without a
  // code. Both have to end before a request is sent.
  for (const std::optional<QString>& answer : {std::optional<QString>(), std::optional<QString>("")}) {
    dialogs_.shown.clear();
    dialogs_.text_answers = {answer};
    import_entry(window, "challonge")->trigger();
    finish_background_work();
    EXPECT_EQ(dialogs_.shown.size(), 1u) << "only the input dialog";
    EXPECT_TRUE(service_.requests().empty());
    EXPECT_TRUE(tournament_.teams.contains("former"));
  }
}

// Without a key no code is asked for: the operator is told where a key goes.
TEST_F(ChallongeImport, NoKeySaysWhereToPutOneBeforeAskingForACode) {
  start_service();
  // A relative location. The notice is expected to show it resolved against the data folder, so
  // the operator sees a full path.
  config_->set_provider_value("challonge_api_key_location", "keys/challonge.txt");
  Ui& window = open_window();
  // A null entry and an empty string both count as no key.
  for (const Json& key : {Json(nullptr), Json("")}) {
    SCOPED_TRACE(key.dump());
    dialogs_.shown.clear();
    // Changed after the window was opened, so the entry has to look at the key when it is
    // triggered and not when the menu is built.
    config_->set_provider_value("challonge_api_key", key);
    // Queued although no prompt should appear. If one did, the import could go on, and the dialog
    // count and the request check below would notice.
    dialogs_.text_answers = {QString(kCode)};
    import_entry(window, "challonge")->trigger();
    finish_background_work();

    ASSERT_EQ(dialogs_.shown.size(), 1u) << "the notice only, no input dialog";
    const ScriptedDialogs::Shown& notice = dialogs_.shown[0];
    EXPECT_EQ(notice.kind, ScriptedDialogs::Kind::Warning);
    EXPECT_TRUE(notice.has_parent);
    EXPECT_EQ(notice.title, "No Challonge API key");
    EXPECT_TRUE(notice.text.startsWith("Importing from Challonge needs a Challonge API key, and none is set."));
    for (const std::string& place : {config_->path() + ": the entry \"challonge_api_key\"",
                                     "the key file " + folder() + "/keys/challonge.txt",
                                     std::string("ZENTREL_CHALLONGE_FALLBACK_KEY")}) {
      EXPECT_TRUE(notice.text.contains(QString::fromStdString(place))) << place << "\n" << notice.text.toStdString();
    }
    EXPECT_TRUE(service_.requests().empty());
    EXPECT_TRUE(tournament_.teams.contains("former"));
  }
}

// The matches path alone has a reply, as the refusal there is enough to end the import.
TEST_F(ChallongeImport, ARefusedKeyKeepsTheAccessTextAndAddsStatusAndHint) {
  service_.reply(challonge_path("matches"), 401, R"({"errors": ["Unauthorized"]})");
  start_service();
  Ui& window = open_window();
  dialogs_.text_answers = {QString(kCode)};

  import_entry(window, "challonge")->trigger();
  finish_background_work();

  ASSERT_EQ(dialogs_.messages().size(), 1u);
  // The expected text has three parts: the general access error, the status with its hint on where
  // to check the key, and the common closing lines.
  EXPECT_EQ(dialogs_.messages()[0].text.toStdString(),
            "TournamentProviderFail: Error attempting to access " + std::string(kCode) +
                " from challonge.\n\nUnable to contact the tournament server.\n\nChallonge answered with status "
                "401: it refused the API key. Check the key in config.cfg (challonge_api_key), the key file, or the "
                "installation setting ZENTREL_CHALLONGE_FALLBACK_KEY." +
                kProviderLine);
  EXPECT_FALSE(dialogs_.messages()[0].text.contains("secret-key"));
  EXPECT_TRUE(tournament_.teams.contains("former"));
}

// A result of several sets stops the replay; the import stays, and the notice says
// where and why.
TEST_F(ChallongeImport, AStoppedImportNamesTheMatchInTheNotice) {
  // Match 1 reports two sets, 11-4 and 11-5, in one score field and cannot be replayed as a single
  // result. Match 2 is still open and shows that later matches stay in the list.
  const char kMatches[] = R"([
    {"match": {"id": 1, "state": "complete", "player1_id": 11, "player2_id": 12, "winner_id": 11,
               "scores_csv": "11-4,11-5"}},
    {"match": {"id": 2, "state": "open", "player1_id": 12, "player2_id": 11, "scores_csv": ""}}])";
  serve_challonge_with_two_teams(kMatches);
  Ui& window = open_window();
  dialogs_.text_answers = {QString(kCode)};

  import_entry(window, "challonge")->trigger();
  finish_background_work();

  ASSERT_EQ(dialogs_.messages().size(), 1u);
  EXPECT_EQ(dialogs_.messages()[0].title, "Please read!");
  // Blank lines separate the parts of the notice: first the standing warning about best-of, then
  // the reason for the stop.
  const QStringList parts = dialogs_.messages()[0].text.split("\n\n");
  ASSERT_EQ(parts.size(), 2);
  EXPECT_TRUE(parts[0].startsWith("CHALLONGE_WARNING: Challonge does NOT tell us"));
  EXPECT_TRUE(parts[1].startsWith("The import stopped at the match Night Owls vs Larks (Challonge match 1): its "
                                  "result \"11-4,11-5\" holds several sets in one score"))
      << parts[1].toStdString();
  // Both matches are listed although the replay stopped at the first one.
  EXPECT_EQ(row_texts(form_of(window).match_list_widget),
            (QStringList{"Night Owls vs Larks, BO1", "Larks vs Night Owls, BO1"}));
  EXPECT_FALSE(tournament_.teams.contains("former"));
}

// An import that brings no match to play leaves nothing of the former match on show.
TEST_F(ChallongeImport, AnImportWithoutAMatchToPlayShowsNoMatch) {
  // Two entries meet the minimum for an import, so it succeeds, but matches in the state
  // "underway" are not scheduled.
  const char kUnderway[] = R"([
    {"match": {"id": 1, "state": "underway", "player1_id": 11, "player2_id": 12, "scores_csv": ""}},
    {"match": {"id": 2, "state": "underway", "player1_id": 12, "player2_id": 11, "scores_csv": ""}}])";
  serve_challonge_with_two_teams(kUnderway);
  // Puts a match of the former tournament on show, with a recorded game, so that the empty texts
  // below have something to replace.
  add_match("former", add_team("Robins", "ROB"), 3);
  tournament_.game_complete(0);
  Ui& window = open_window();
  // Makes sure that the former match really was on show, since the later checks would mean little
  // without it.
  ASSERT_EQ(form_of(window).blue_label->text(), "Blue: Former Team");
  dialogs_.text_answers = {QString(kCode)};

  import_entry(window, "challonge")->trigger();
  finish_background_work();

  EXPECT_TRUE(tournament_.schedule.empty());
  const FormWidgets& form = form_of(window);
  for (const QPushButton* win : {form.team1_win_button, form.team2_win_button}) {
    EXPECT_EQ(win->text(), "No Matches Configured");
  }
  EXPECT_EQ(form.blue_label->text(), "Blue: —");
  EXPECT_EQ(form.red_label->text(), "Red: —");
  EXPECT_EQ(form.team1_score_label->text(), "0");
  EXPECT_EQ(form.best_of_count_label->text(), "–");
}

TEST_F(ChallongeImport, AMalformedReplyLeavesTheTournamentAsItWas) {
  // Two entries in each reply get past the minimum count. What is wrong is inside them: the
  // matches carry nothing but an id, and one participant is empty.
  service_.reply(challonge_path("matches"), 200, R"([{"match": {"id": 1}}, {"match": {"id": 2}}])");
  service_.reply(challonge_path("participants"), 200, R"([{"participant": {"id": 11}}, {"participant": {}}])");
  start_service();
  Ui& window = open_window();
  const Config config_before = *config_;
  const auto teams_before = tournament_.teams;
  dialogs_.text_answers = {QString(kCode)};

  import_entry(window, "challonge")->trigger();
  finish_background_work();

  ASSERT_EQ(dialogs_.messages().size(), 1u);
  EXPECT_TRUE(dialogs_.messages()[0].text.startsWith("RecordFormatError: "));
  EXPECT_EQ(tournament_.teams, teams_before);
  EXPECT_EQ(*config_, config_before);
}

// A server that accepts the import's request but stays silent has to end in a readable error and
// not in a window that is busy for good.
TEST_F(ChallongeImport, AServiceThatNeverAnswersEndsWithTheTimeOutError) {
  FakeService silent(FakeService::Mode::Silent);
  settings_.provider_settings["challonge_api"] = silent.base_url();
  Ui& window = open_window();
  // Half a second for each limit keeps the test short. The bound of five seconds below leaves room
  // for a slow machine.
  window.set_import_timeouts({std::chrono::milliseconds(500), std::chrono::milliseconds(500)});
  dialogs_.text_answers = {QString(kCode)};
  const auto started = std::chrono::steady_clock::now();

  import_entry(window, "challonge")->trigger();
  finish_background_work();

  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  ASSERT_EQ(dialogs_.messages().size(), 1u);
  // Compares the start of the message because the port after the colon differs from run to run.
  EXPECT_TRUE(dialogs_.messages()[0].text.startsWith("NetworkError: No answer from 127.0.0.1:"))
      << dialogs_.messages()[0].text.toStdString();
  EXPECT_FALSE(dialogs_.messages()[0].text.contains("secret-key"));
  EXPECT_TRUE(tournament_.teams.contains("former"));
  EXPECT_EQ(config_->provider_value("use_challonge"), Json(false));
  expect_not_busy();
}

// The request runs off the GUI thread: the window keeps answering, both import
// entries are off, and Cancel ends the request long before its 30 s deadline.
TEST_F(ImportTest, CancelEndsAnImportThatNeverGetsAnAnswerAndChangesNothing) {
  struct Case {
    const char* name;
    const char* provider;
  };
  // Each provider takes its turn, and both entries are checked each time: a running import of one
  // also blocks the other.
  const Case cases[] = {{"Challonge", "challonge"}, {"FACEIT", "faceit"}};
  FakeService silent(FakeService::Mode::Silent);
  settings_.provider_settings["challonge_api"] = silent.base_url();
  settings_.provider_settings["faceit_api"] = silent.base_url();
  const auto teams_before = tournament_.teams;
  Ui& window = open_window();
  const Config config_before = *config_;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    dialogs_.text_answers = {QString(kCode)};
    import_entry(window, test.provider)->trigger();

    ASSERT_TRUE(window.background_work_running());
    EXPECT_FALSE(import_entry(window, "challonge")->isEnabled());
    EXPECT_FALSE(import_entry(window, "faceit")->isEnabled());
    // The window still answers while the request waits.
    QApplication::processEvents(QEventLoop::AllEvents, 200);
    // An ordinary click has to be handled while the request is pending, and the refresh must not
    // end the import.
    form_of(window).refresh_ui_button->click();
    EXPECT_TRUE(window.background_work_running());
    auto* cancel = window.statusBar()->findChild<QPushButton*>("busy_cancel_button");
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(cancel->isVisible());
    // The clock starts at the click, so the three seconds measure the cancel alone.
    const auto started = std::chrono::steady_clock::now();
    cancel->click();
    finish_background_work();

    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    EXPECT_TRUE(dialogs_.messages().empty()) << "a cancel is no error";
    EXPECT_EQ(tournament_.teams, teams_before);
    EXPECT_EQ(*config_, config_before);
    EXPECT_TRUE(import_entry(window, "challonge")->isEnabled());
    EXPECT_TRUE(import_entry(window, "faceit")->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The status text also confirms that the cancel was taken as such, as a dialog would be for an
    // error.
    EXPECT_EQ(window.statusBar()->currentMessage(), "The import was cancelled.");
  }
}

// Three requests build on each other: the teams, the championship with its groups, and the bracket
// of the group g1.
TEST_F(FaceitImport, ReplacesTheTournamentAndRemembersTheCode) {
  service_.reply(faceit_path("/subscription"), 200, kFaceitTeams);
  service_.reply(faceit_path(), 200, kFaceitGroups);
  service_.reply(faceit_path("/group/g1/bracket"), 200, kFaceitBracket);
  start_service();
  Ui& window = open_window();
  const std::string disk_before = config_on_disk();
  dialogs_.text_answers = {QString(kCode)};

  import_entry(window, "faceit")->trigger();
  finish_background_work();

  ASSERT_FALSE(dialogs_.shown.empty());
  EXPECT_EQ(dialogs_.shown[0].title, "FACEIT Tournament ID");
  EXPECT_EQ(dialogs_.shown[0].text, "Paste faceit.com tournament code");
  EXPECT_TRUE(dialogs_.shown[0].has_parent);
  EXPECT_TRUE(dialogs_.messages().empty()) << "no notice after a FACEIT import";
  EXPECT_FALSE(tournament_.teams.contains("former"));
  EXPECT_EQ(tournament_.schedule, (std::vector<std::string>{"m1", "m2"}));
  // An index into the schedule: m1 at 0 is finished, so m2 at 1 is the match to play.
  EXPECT_EQ(tournament_.current_match, 1);
  EXPECT_EQ(config_->provider_value("use_faceit"), Json(true));
  EXPECT_EQ(config_->provider_value("faceit_id"), Json(kCode));
  EXPECT_EQ(config_->provider_value("tournament_provider"), Json("faceit"));
  EXPECT_EQ(config_on_disk(), disk_before);
  // The missing second team of m2 appears as TBD, and for the same reason the win button below
  // refuses to go on.
  EXPECT_EQ(row_texts(form_of(window).match_list_widget), (QStringList{"Falcons vs Hawks, BO3", "Hawks vs TBD, BO3"}));
  EXPECT_EQ(shown_text(form_of(window).team1_win_button), "Can't progress with TBD team");
  expect_not_busy();
}

// A failed import leaves the tournament as it was, as a failed file load does.
TEST_F(FaceitImport, TeamsWithoutMatchesFailAndLeaveTheTournamentAsItWas) {
  service_.reply(faceit_path("/subscription"), 200, kFaceitTeams);
  service_.reply(faceit_path(), 200, kFaceitGroups);
  // The bracket is well formed but empty, so the import fails on its content after the teams have
  // already arrived.
  service_.reply(faceit_path("/group/g1/bracket"), 200, R"({"payload": {"matches": {}}})");
  start_service();
  Ui& window = open_window();
  const Config config_before = *config_;
  dialogs_.text_answers = {QString(kCode)};

  import_entry(window, "faceit")->trigger();
  finish_background_work();

  expect_load_failure("faceit");
  EXPECT_FALSE(tournament_.teams.contains("fal"));
  EXPECT_TRUE(tournament_.teams.contains("former"));
  EXPECT_EQ(*config_, config_before);
  // A refresh now shows what the window showed before: the store is the same.
  form_of(window).refresh_ui_button->click();
  EXPECT_EQ(row_texts(form_of(window).team_list_widget), (QStringList{"FOR: Former Team", "TBD: TBD"}));
  expect_not_busy();
}

// The counterpart to the test above, with no teams either. It must fail with the same message and
// not replace the tournament by an empty one.
TEST_F(FaceitImport, AChampionshipWithNeitherTeamsNorMatchesLeavesTheTournamentAlone) {
  service_.reply(faceit_path("/subscription"), 200, R"({"payload": {"items": []}})");
  service_.reply(faceit_path(), 200, kFaceitGroups);
  service_.reply(faceit_path("/group/g1/bracket"), 200, R"({"payload": {"matches": {}}})");
  start_service();
  Ui& window = open_window();
  dialogs_.text_answers = {QString(kCode)};

  import_entry(window, "faceit")->trigger();
  finish_background_work();

  expect_load_failure("faceit");
  EXPECT_TRUE(tournament_.teams.contains("former"));
  expect_not_busy();
}

// The indicator is tied to its scope: building it sets the cursor and message, and leaving the
// block takes both away.
TEST_F(ImportBusyIndicator, ShowsAWaitCursorAndAMessageUntilItEnds) {
  Ui& window = open_window();
  {
    BusyIndicator busy(window.statusBar(), "Working…");
    // A fatal check, because the next line dereferences the cursor.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_EQ(window.statusBar()->currentMessage(), "Working…");
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(window.statusBar()->currentMessage().isEmpty());
}

// A provider registered beside the built-in ones gets its own entry, prompt, API
// setting and key check from its description, and Open forgets its import.
TEST_F(ImportTest, ARegisteredProviderGetsItsEntryAndOpenForgetsItsImport) {
  // Shared between the test and the fetch function, which keeps its own copy of the pointer. It is
  // read after finish_background_work(), when the fetch has ended.
  auto seen = std::make_shared<ImportSource>();
  ImportProvider third = third_provider();
  third.fetch = [seen](Tournament base, const ImportSource& source, CancelSignal*, const Logger&) {
    *seen = source;
    // Fetch gets the current tournament as its base. Clearing it first makes this import a
    // replacement and not an addition.
    base.clear_everything();
    base.add_team(Team{"brk", "Bracket Team", "BRT", 0, "", ""});
    BuiltImport built;
    built.tournament = std::move(base);
    // The remembered entries are what the window puts into the configuration after a successful
    // import, and what Open resets to false later on.
    built.remembered["use_bracketly"] = true;
    built.remembered["bracketly_id"] = source.code;
    return built;
  };
  // Registered before the window opens so that its menu has the entry. The object needs a name, as
  // a temporary would be destroyed at the end of the statement.
  const ImportProviderRegistration registration(third);
  // Nothing is contacted here. The value is passed through to the replaced fetch, where the test
  // reads it back as api_base.
  settings_.provider_settings["bracketly_api"] = "http://127.0.0.1:9";
  Ui& window = open_window();

  QAction* entry = import_entry(window, "bracketly");
  EXPECT_EQ(entry->text(), "Open from &Bracketly…");
  const QList<QAction*> entries = form_of(window).menuFile->actions();
  // Pins the place in the menu: directly after the start.gg entry and directly before Recover.
  EXPECT_EQ(entries.indexOf(entry), entries.indexOf(import_entry(window, "startgg")) + 1);
  EXPECT_EQ(entries.value(entries.indexOf(entry) + 1), form_of(window).actionRecover);

  entry->trigger();
  // No wait is needed before this check, because the missing token is reported before background
  // work begins.
  ASSERT_EQ(dialogs_.messages().size(), 1u);
  EXPECT_EQ(dialogs_.messages()[0].title, "No Bracketly token");
  // The wording is put together from the provider's description, so it speaks of a token and a
  // token file where Challonge has a key.
  EXPECT_EQ(dialogs_.messages()[0].text,
            QString::fromStdString("Importing from Bracketly needs a Bracketly token, and none is set.\n\n"
            "Close Zentrel, put the token in one of these places, then start Zentrel again:\n"
            "- " + config_->path() + ": the entry \"bracketly_token\": \"<your token>\"\n"
            "- the token file " + folder() + "/creds/bracketly-token: the token alone, with no line break after it\n"
            "- the installation setting ZENTREL_BRACKETLY_FALLBACK_TOKEN (or \"bracketly_fallback_token\" in "
            "settings.json)"));
  // Clears the notice so that shown[0] is the code prompt of the second attempt.
  dialogs_.shown.clear();

  // The same entry in the same window works as soon as a token is set.
  config_->set_provider_value("bracketly_token", "token-1");
  dialogs_.text_answers = {QString(kCode)};
  entry->trigger();
  finish_background_work();

  ASSERT_FALSE(dialogs_.shown.empty());
  EXPECT_EQ(dialogs_.shown[0].title, "Bracketly Event");
  EXPECT_EQ(dialogs_.shown[0].text, "Paste bracketly.test tournament code");
  EXPECT_TRUE(dialogs_.messages().empty()) << "no notice after this import";
  EXPECT_EQ(seen->code, kCode);
  EXPECT_EQ(seen->api_base, "http://127.0.0.1:9");
  EXPECT_EQ(seen->api_key, "token-1");
  EXPECT_TRUE(tournament_.teams.contains("brk"));
  EXPECT_EQ(config_->provider_value("use_bracketly"), Json(true));

  // Any valid tournament file would do here. What counts is that opening it drops the tie to the
  // import.
  const std::string file = save_to(tournament_, folder() + "/bracket.json");
  dialogs_.file_answers = {QString::fromStdString(file)};
  form_of(window).actionOpen->trigger();

  EXPECT_EQ(config_->open_file(), file);
  EXPECT_EQ(config_->provider_value("use_bracketly"), Json(false));
  EXPECT_EQ(config_->provider_value("bracketly_id"), Json(false));
  // Equality with the file on disk shows that Open also saved the configuration, which the import
  // itself does not do.
  EXPECT_EQ(parse_json_text(config_on_disk()), config_json(*config_));
}

// A code naming several things to import: the operator picks one from the list
// the fetch gave, and the import runs again with that option's code; a list
// closed without a pick leaves the tournament as it was.
TEST_F(ImportTest, AChoiceTheFetchAsksForIsPutToTheOperatorAndTheChosenCodeImported) {
  // Collects the code of each fetch in order, which shows how often the import ran and with what.
  auto codes = std::make_shared<std::vector<std::string>>();
  ImportProvider third = third_provider();
  third.fetch = [codes](Tournament base, const ImportSource& source, CancelSignal*, const Logger&) -> BuiltImport {
    codes->push_back(source.code);
    // "cup" stands for a code that names several events. A more exact code such as "cup/doubles"
    // goes on to build the tournament.
    if (source.code == "cup") {
      // Each option pairs the text shown to the operator with the code that the next run uses.
      throw ImportChoiceNeeded("Bracketly Event", "The tournament cup has 2 events. Which one?",
                               {{"Singles", "cup/singles"}, {"Doubles", "cup/doubles"}});
    }
    base.clear_everything();
    base.add_team(Team{"dbl", "Doubles Team", "DBL", 0, "", ""});
    BuiltImport built;
    built.tournament = std::move(base);
    return built;
  };
  const ImportProviderRegistration registration(third);
  config_->set_provider_value("bracketly_token", "token-1");
  Ui& window = open_window();
  const std::string kept = add_team("Kept", "KPT");

  dialogs_.text_answers = {QString("cup")};
  // No item answer is queued for this run, so the list is closed without a pick and no second
  // fetch follows.
  import_entry(window, "bracketly")->trigger();
  finish_background_work();
  EXPECT_EQ(*codes, (std::vector<std::string>{"cup"}));
  EXPECT_TRUE(tournament_.teams.contains(kept)) << "no pick: nothing changed";
  EXPECT_FALSE(tournament_.teams.contains("dbl"));

  dialogs_.text_answers = {QString("cup")};
  // The position in the list, counted from 0: 1 picks "Doubles" and with it the code
  // "cup/doubles".
  dialogs_.item_answers = {1};
  import_entry(window, "bracketly")->trigger();
  finish_background_work();
  // The first wait ends the fetch that asks for a choice. The pick starts another import, which
  // needs a wait of its own.
  finish_background_work();
  // The list still holds the code of the first run, followed by the two fetches of the second.
  EXPECT_EQ(*codes, (std::vector<std::string>{"cup", "cup", "cup/doubles"}));
  ASSERT_EQ(dialogs_.item_lists.size(), 2u);
  // Index 1 is the list of the second run, since the first run showed one too.
  EXPECT_EQ(dialogs_.item_lists[1], (QStringList{"Singles", "Doubles"}));
  // The recorded dialogs were not cleared and also contain the code prompts, so the choice has to
  // be searched for by its kind.
  const auto picked = std::find_if(dialogs_.shown.begin(), dialogs_.shown.end(),
                                   [](const ScriptedDialogs::Shown& shown) { return shown.kind == ScriptedDialogs::Kind::Item; });
  ASSERT_NE(picked, dialogs_.shown.end());
  EXPECT_EQ(picked->title, "Bracketly Event");
  EXPECT_EQ(picked->text, "The tournament cup has 2 events. Which one?");
  EXPECT_TRUE(dialogs_.messages().empty());
  EXPECT_TRUE(tournament_.teams.contains("dbl"));
  EXPECT_TRUE(import_entry(window, "bracketly")->isEnabled());
}
