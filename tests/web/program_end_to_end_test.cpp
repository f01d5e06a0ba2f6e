#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <httplib.h>

#include "base/platform.h"
#include "base/version.h"
#include "engine/json.h"
#include "engine/match.h"
#include "engine/team.h"
#include "app/persistence/tournament_file.h"
#include "engine/tournament.h"
#include "support/console_run.h"
#include "support/fake_startgg.h"
#include "support/quit_request.h"
#include "support/test_sockets.h"

// The real program, started offscreen from a data folder of its own, driven over
// HTTP the way a phone would drive it, with its label files checked on disk.
namespace {

using namespace std::chrono_literals;

// The 503 of a command taken but not applied within the route's wait: it may
// still be applied.
const std::string kTakenNotDone = "The command was taken but is not done yet; check the score before sending it again.";

// The program under test: $ZENTREL_BINARY, else the build tree's zentrel.
QString program_path() {
  if (const char* given = std::getenv("ZENTREL_BINARY")) return QString::fromLocal8Bit(given);
  return QCoreApplication::applicationDirPath() + (on_windows ? "/../zentrel.exe" : "/../zentrel");
}

int free_port() {
  int port = 0;
  const TestSocket probe = listen_on_loopback(port);
  if (probe != no_test_socket) close_test_socket(probe);
  return port;
}

bool copy_folder(const QString& from, const QString& to) {
  QDir().mkpath(to);
  for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QString target = to + "/" + entry.fileName();
    const bool copied = entry.isDir() ? copy_folder(entry.filePath(), target) : QFile::copy(entry.filePath(), target);
    if (!copied) return false;
  }
  return true;
}

std::string read_text(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The build tree's layout: the data and resource folder is the executable's folder.
bool lay_out_program(const QString& folder) {
  return QFile::copy(program_path(), folder + "/zentrel") &&
         copy_folder(ZENTREL_SOURCE_DIR "/static", folder + "/static") &&
         copy_folder(ZENTREL_SOURCE_DIR "/templates", folder + "/templates");
}

// Windows starts a window program from cmd with no output of its own: --help
// and --version must find the console of the program that started them.
TEST(ProgramConsoleOutput, HelpAndVersionPrintOnTheConsoleOfTheProgramThatStartedThem) {
  if (!on_windows) GTEST_SKIP() << "a window program without a console is a Windows case";
  const QString binary = program_path();
  ASSERT_TRUE(QFileInfo(binary).isExecutable()) << "build the zentrel target first: " << binary.toStdString();
  struct Case {
    const char* argument;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases{
      {"--help", {"Usage: zentrel [options] [Qt options]", "  APPDATA", "  ZENTREL_WEB_HOST, ZENTREL_WEB_PORT"}},
      {"--version", {std::string("zentrel ") + PROGRAM_VERSION}}};
  for (const Case& c : cases) {
    const std::optional<std::string> shown = run_from_a_console(binary, {c.argument});
    ASSERT_TRUE(shown) << "no console could be made to run " << c.argument;
    for (const std::string& line : c.lines) {
      EXPECT_NE(("\n" + *shown).find("\n" + line + "\n"), std::string::npos) << c.argument << ": " << line << "\n"
                                                                           << *shown;
    }
  }
}

class ProgramEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString binary = program_path();
    ASSERT_TRUE(QFileInfo(binary).isExecutable()) << "build the zentrel target first: " << binary.toStdString();
    ASSERT_TRUE(folder_.isValid());
    data_ = folder_.path().toStdString();
    ASSERT_TRUE(lay_out_program(folder_.path()));
    write_tournament();
    launch();
  }

  // Starts the copied program and waits until it serves.
  void launch() {
    port_ = free_port();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("ZENTREL_WEB_HOST", "127.0.0.1");
    environment.insert("ZENTREL_WEB_PORT", QString::number(port_));
    environment.insert("ZENTREL_WEB_ALLOWED_HOSTS", "scores.lan");
    for (const auto& [name, value] : extra_environment_) environment.insert(name, value);
    process_.setProcessEnvironment(environment);
    process_.setWorkingDirectory(folder_.path());
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(folder_.path() + "/zentrel", QStringList());
    ASSERT_TRUE(process_.waitForStarted(10000)) << process_.errorString().toStdString();
    ASSERT_TRUE(wait_until_serving()) << "zentrel did not answer on port " << port_ << "; its output:\n"
                                      << output();
  }

  void TearDown() override {
    if (process_.state() != QProcess::NotRunning) {
      request_quit(process_.processId());
      if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(5000);
      }
    }
  }

  // Alpha and Bravo in a best-of-3, then Charlie and Delta in a best-of-1.
  void write_tournament() {
    Tournament tournament;
    const auto team = [&](const std::string& id, const std::string& name, const std::string& tricode) {
      Team record;
      record.id = id;
      record.name = name;
      record.tricode = tricode;
      tournament.add_team(record);
    };
    team("t-alpha", "Alpha", "ALP");
    team("t-bravo", "Bravo", "BRV");
    team("t-charlie", "Charlie", "CHA");
    team("t-delta", "Delta", "DEL");
    Match first("m-first");
    first.teams = {"t-alpha", "t-bravo"};
    first.best_of = 3;
    tournament.add_match(first);
    Match second("m-second");
    second.teams = {"t-charlie", "t-delta"};
    tournament.add_match(second);
    save_to(tournament, data_ + "/default-tournament.json");
  }

  // 150 best-of-5 matches between Alpha and Bravo: more games than a burst plays.
  void write_long_tournament() {
    Tournament tournament;
    tournament.add_team(Team{"t-alpha", "Alpha", "ALP", 0, "", ""});
    tournament.add_team(Team{"t-bravo", "Bravo", "BRV", 0, "", ""});
    for (int number = 0; number < 150; ++number) {
      Match match("m-" + std::to_string(number));
      match.teams = {"t-alpha", "t-bravo"};
      match.best_of = 5;
      tournament.add_match(match);
    }
    save_to(tournament, data_ + "/default-tournament.json");
  }

  // The kept copies of the configured file in the recovery folder, oldest first.
  std::vector<std::string> kept_copies() const {
    std::vector<std::string> names;
    const QDir recovery(QString::fromStdString(data_ + "/recovery"));
    for (const QString& name : recovery.entryList({"*-default-tournament*.json"}, QDir::Files, QDir::Name)) {
      names.push_back(name.toStdString());
    }
    return names;
  }

  bool wait_until_serving() {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (process_.state() == QProcess::NotRunning) return false;
      httplib::Client client("127.0.0.1", port_);
      client.set_connection_timeout(1);
      if (auto reply = client.Get("/tournament/all"); reply && reply->status == 200) return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }

  std::string output() {
    process_.waitForReadyRead(100);
    return process_.readAll().toStdString();
  }

  httplib::Result get(const std::string& path) {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(10);
    return client.Get(path.c_str());
  }

  Json get_json(const std::string& path) {
    auto reply = get(path);
    if (!reply) {
      ADD_FAILURE() << path << ": " << httplib::to_string(reply.error());
      return Json();
    }
    EXPECT_EQ(reply->status, 200) << path;
    return Json::parse(reply->body, nullptr, false);
  }

  std::string data_file(const std::string& name) const { return read_text(data_ + "/" + name); }
  bool data_file_exists(const std::string& name) const { return QFileInfo::exists(QString::fromStdString(data_ + "/" + name)); }
  // The games the recovery file holds (-1: none readable yet).
  int recovered_games() const {
    const Json state = Json::parse(data_file("recovery/latest.json"), nullptr, false);
    if (!state.is_object() || !state.contains("game_history")) return -1;
    return static_cast<int>(state["game_history"].size());
  }

  std::string label(const std::string& name) const { return read_text(data_ + "/streamlabels/" + name); }

  // Ends the program the fixture started, cleanly.
  void quit() {
    request_quit(process_.processId());
    ASSERT_TRUE(process_.waitForFinished(10000)) << output();
  }

  QTemporaryDir folder_;
  std::string data_;
  int port_ = 0;
  QProcess process_;
  std::vector<std::pair<QString, QString>> extra_environment_;
};

TEST_F(ProgramEndToEndTest, AWholeRemoteSessionChangesTheTournamentAndTheLabels) {
  Json current = get_json("/match/current");
  ASSERT_EQ(current["match"]["id"], "m-first") << current.dump();
  EXPECT_EQ(current["match"]["scores"], Json::array({0, 0}));
  EXPECT_EQ(current["swap_state"], false);

  // A win: the next read and the label folder show it at once.
  ASSERT_EQ(get("/win/blue")->status, 200);
  current = get_json("/match/current");
  EXPECT_EQ(current["match"]["scores"], Json::array({1, 0}));
  EXPECT_EQ(label("current-match-blue-score.txt"), "1\n");
  EXPECT_EQ(label("current-match-blue-name.txt"), "Alpha\n");

  // A swap: answered with the new sides; the labels follow.
  EXPECT_EQ(get_json("/sideswap"), (Json{{"swap_state", true}}));
  EXPECT_EQ(label("current-match-blue-name.txt"), "Bravo\n");
  EXPECT_EQ(label("current-match-blue-score.txt"), "0\n");

  // Blue is now Bravo, the match's second team.
  ASSERT_EQ(get("/win/blue")->status, 200);
  current = get_json("/match/current");
  EXPECT_EQ(current["match"]["scores"], Json::array({1, 1}));
  EXPECT_EQ(current["swap_state"], true);
  EXPECT_EQ(label("current-match-blue-score.txt"), "1\n");

  // Undo takes Bravo's game back; the sides stay swapped within the match.
  ASSERT_EQ(get("/undo")->status, 200);
  EXPECT_EQ(get_json("/match/current")["match"]["scores"], Json::array({1, 0}));
  EXPECT_EQ(get_json("/match/current")["swap_state"], true);

  // The deciding game moves to the next match and resets the swap.
  ASSERT_EQ(get("/win/red")->status, 200);  // red is Alpha while swapped
  current = get_json("/match/current");
  EXPECT_EQ(current["match"]["id"], "m-second");
  EXPECT_EQ(current["swap_state"], false);
  EXPECT_EQ(label("current-match-teams.txt"), "Charlie vs Delta\n");
  EXPECT_EQ(get_json("/tournament/status")["schedule"][0]["winner"], "Alpha");

  // A label refresh rewrites the folder.
  ASSERT_TRUE(QFile::remove(QString::fromStdString(data_ + "/streamlabels/current-match-teams.txt")));
  ASSERT_EQ(get("/stream/refresh")->status, 200);
  EXPECT_EQ(label("current-match-teams.txt"), "Charlie vs Delta\n");

  // The remote page itself.
  auto page = get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("Charlie"), std::string::npos);
}

TEST_F(ProgramEndToEndTest, RefusedCommandsChangeNothing) {
  EXPECT_EQ(get("/undo")->status, 400) << "no game recorded yet";
  // Alpha takes the best-of-3 2-0, then Charlie the best-of-1: all done.
  for (int game = 0; game < 3; ++game) ASSERT_EQ(get("/win/team1")->status, 200);
  const Json done = get_json("/match/current");
  EXPECT_EQ(done["match"]["id"], "m-second");
  EXPECT_EQ(done["match"]["finished"], true);
  for (const std::string path : {"/win/blue", "/win/red", "/win/team1", "/win/team2", "/sideswap"}) {
    auto reply = get(path);
    ASSERT_TRUE(reply) << path;
    EXPECT_EQ(reply->status, 400) << path;
    EXPECT_EQ(reply->body, "") << path;
  }
  EXPECT_EQ(get_json("/match/current"), done);
}

// Killed without warning after remote games, the program comes back with them.
TEST_F(ProgramEndToEndTest, ResultsSurviveAKillAndComeBackAtTheNextStart) {
  const std::string file_before = data_file("default-tournament.json");
  ASSERT_EQ(get("/win/team1")->status, 200);
  ASSERT_EQ(get("/win/team2")->status, 200);
  process_.kill();
  ASSERT_TRUE(process_.waitForFinished(10000));
  EXPECT_TRUE(data_file_exists("recovery/running"));

  launch();
  const Json current = get_json("/match/current");
  EXPECT_EQ(current["match"]["id"], "m-first");
  EXPECT_EQ(current["match"]["scores"], Json::array({1, 1}));
  EXPECT_EQ(data_file("default-tournament.json"), file_before) << "the configured file stays as it was";
  const std::string log = data_file("logs/zentrel.log");
  EXPECT_NE(log.find("INFO - Recovered the results of the last run from "), std::string::npos) << log;
  EXPECT_NE(log.find("default-tournament.json"), std::string::npos);
}

// An imported start.gg event that reports its results, against the fake
// start.gg: one result confirmed, then the service goes away, two more wait in
// the outbox, and the program is killed. After the restart all reach the
// service, in order, and the confirmed one is not sent again.
TEST_F(ProgramEndToEndTest, ResultsWaitingForStartggWhenKilledAreAllSentAfterTheRestart) {
  FakeStartgg startgg("gg-token");
  FakeStartgg::Event event;
  event.id = "9001";
  event.name = "Main";
  event.slug = "tournament/spring-cup/event/main";
  const auto slot = [](int entrant) { return Json{{"entrant", {{"id", entrant}}}}; };
  Tournament tournament;
  for (const auto& [id, name] : {std::pair{11, "Alpha"}, {12, "Bravo"}, {13, "Charlie"}, {14, "Delta"}}) {
    event.entrants.push_back(startgg_entrant(id, name));
    tournament.add_team(Team{std::to_string(id), name, "", 0, "", ""});
  }
  for (const auto& [set, first, second] : {std::tuple{101, 11, 12}, {102, 13, 14}, {103, 11, 13}}) {
    event.sets.push_back({{"id", set}, {"state", 1}, {"winnerId", nullptr},
                          {"slots", Json::array({slot(first), slot(second)})}});
    Match match(std::to_string(set));
    match.teams = {std::to_string(first), std::to_string(second)};
    tournament.add_match(match);
  }
  startgg.add_event(event);
  startgg.start();
  tournament.bracket_source = BracketSource{"startgg", event.slug, false, true};
  quit();
  save_to(tournament, data_ + "/default-tournament.json");
  extra_environment_ = {{"ZENTREL_STARTGG_API", QString::fromStdString(startgg.base_url())},
                        {"ZENTREL_STARTGG_FALLBACK_TOKEN", "gg-token"}};
  launch();

  const auto wait_for = [](const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
    return done();
  };
  const auto waiting = [&] {
    const Json outbox = Json::parse(data_file("recovery/outbox.json"), nullptr, false);
    return outbox.is_object() ? static_cast<int>(outbox["reports"].size()) : -1;
  };
  ASSERT_EQ(get("/win/team1")->status, 200);
  ASSERT_TRUE(wait_for([&] { return startgg.reports().size() == 1; })) << output();
  ASSERT_TRUE(wait_for([&] { return waiting() == 0; }));
  startgg.stop();
  ASSERT_EQ(get("/win/team2")->status, 200);
  ASSERT_EQ(get("/win/team1")->status, 200);
  ASSERT_TRUE(wait_for([&] { return waiting() == 2; })) << data_file("recovery/outbox.json");
  process_.kill();
  ASSERT_TRUE(process_.waitForFinished(10000));

  startgg.start();
  launch();
  ASSERT_TRUE(wait_for([&] { return startgg.reports().size() == 3; })) << output();
  std::vector<std::string> sets;
  for (const FakeStartgg::Report& report : startgg.reports()) sets.push_back(report.operation + " " + report.set);
  EXPECT_EQ(sets, (std::vector<std::string>{"ReportSet 101", "ReportSet 102", "ReportSet 103"}));
  EXPECT_EQ(startgg.reports()[1].winner, "14");
  EXPECT_EQ(startgg.set_now("103").at("state"), 3);
  ASSERT_TRUE(wait_for([&] { return waiting() == 0; }));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(startgg.reports().size(), 3u) << "none twice";
}

// A 200 means the game is on disk: killed the moment the reply arrives, the
// program has it in its recovery file and back at the next start, every time.
// Each game is logged, whichever front recorded it.
TEST_F(ProgramEndToEndTest, AWinIsKeptByAKillRightAfterItsReply) {
  struct Round {
    const char* path;
    const char* current_match;
    Json scores;
  };
  // The first match is a best-of-3 and the second a best-of-1.
  const std::vector<Round> rounds = {{"/win/team1", "m-first", {1, 0}},
                                     {"/win/team2", "m-first", {1, 1}},
                                     {"/win/team1", "m-second", {0, 0}},
                                     {"/win/team2", "m-second", {0, 1}}};
  int games = 0;
  for (const Round& round : rounds) {
    SCOPED_TRACE(round.path + std::string(" ") + std::to_string(games));
    ASSERT_EQ(get(round.path)->status, 200);
    process_.kill();
    ASSERT_TRUE(process_.waitForFinished(10000));
    EXPECT_EQ(recovered_games(), ++games) << data_file("recovery/latest.json");
    std::ifstream log(data_ + "/logs/zentrel.log");
    std::vector<std::string> game_lines;
    for (std::string line; std::getline(log, line);) {
      if (line.find(" - DEBUG - team ") != std::string::npos) game_lines.push_back(line);
    }
    ASSERT_EQ(game_lines.size(), static_cast<std::size_t>(games));
    const std::string side = std::string(round.path) == "/win/team1" ? "0" : "1";
    EXPECT_NE(game_lines.back().find("DEBUG - team " + side + " won"), std::string::npos) << game_lines.back();

    launch();
    const Json current = get_json("/match/current");
    EXPECT_EQ(current["match"]["id"], round.current_match);
    EXPECT_EQ(current["match"]["scores"], round.scores);
  }
}

TEST_F(ProgramEndToEndTest, TerminationEndsCleanlyWithACurrentRecoveryFile) {
  ASSERT_EQ(get("/win/team1")->status, 200);
  ASSERT_TRUE(request_quit(process_.processId()));
  ASSERT_TRUE(process_.waitForFinished(10000));
  EXPECT_EQ(process_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process_.exitCode(), 0);
  EXPECT_FALSE(data_file_exists("recovery/running"));
  EXPECT_EQ(recovered_games(), 1);

  // The game was never saved: the clean end kept it, and the next start opens it.
  EXPECT_EQ(kept_copies().size(), 1u);
  launch();
  EXPECT_EQ(get_json("/match/current")["match"]["scores"], Json::array({1, 0}));
}

// Log-off and shut-down end the process as soon as its windows have answered
// WM_ENDSESSION: the program holds the session up until its clean end has kept
// the unsaved game.
TEST_F(ProgramEndToEndTest, TheSessionsEndWaitsUntilTheCleanEndHasSaved) {
  if (!on_windows) GTEST_SKIP() << "the session's end is a Windows message; on POSIX it sends SIGTERM";
  ASSERT_EQ(get("/win/team1")->status, 200);
  ASSERT_TRUE(end_session_of(process_.processId())) << "no window of the program was told";
  ASSERT_TRUE(process_.waitForFinished(10000));
  EXPECT_FALSE(data_file_exists("recovery/running"));
  EXPECT_EQ(recovered_games(), 1);
  ASSERT_EQ(kept_copies().size(), 1u);
  EXPECT_TRUE(data_file_exists("recovery/reopen"));

  launch();
  EXPECT_EQ(get_json("/match/current")["match"]["scores"], Json::array({1, 0}));
}

// A quit signal ends the run the same way as Exit and a closed window, to the
// end: the device registry's last uses, saved at most once a minute while the
// program runs, are written before it ends.
TEST_F(ProgramEndToEndTest, AQuitSignalStillSavesTheLastUseOfADevice) {
  ASSERT_TRUE(request_quit(process_.processId()));
  ASSERT_TRUE(process_.waitForFinished(10000));
  const std::string token = "a-script-token-for-the-stream-deck";
  const std::string hash =
      QCryptographicHash::hash(QByteArray::fromStdString(token), QCryptographicHash::Sha256).toHex().toStdString();
  Json device = {{"id", "d-1"},           {"name", "Stream Deck"}, {"kind", "token"},
                 {"paired_at", "2026-12-01T10:00:00.000Z"}, {"last_used", nullptr}, {"token_sha256", hash}};
  std::ofstream(data_ + "/devices.json") << Json{{"devices", Json::array({device})}}.dump();
  launch();
  const auto last_used = [this] {
    return Json::parse(data_file("devices.json"), nullptr, false)["devices"][0]["last_used"];
  };
  const auto win = [this, &token](const char* path) {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(10);
    auto reply = client.Get(path, {{"Authorization", "Bearer " + token}});
    return reply ? reply->status : 0;
  };
  ASSERT_EQ(win("/win/team1"), 200);
  const Json first_use = last_used();
  ASSERT_TRUE(first_use.is_string()) << data_file("devices.json");  // a first use is saved at once
  std::this_thread::sleep_for(20ms);
  ASSERT_EQ(win("/win/team2"), 200);
  ASSERT_EQ(last_used(), first_use) << "the next use waits for the minute";

  ASSERT_TRUE(request_quit(process_.processId()));
  ASSERT_TRUE(process_.waitForFinished(10000));
  EXPECT_EQ(process_.exitCode(), 0);
  ASSERT_TRUE(last_used().is_string());
  EXPECT_GT(last_used().get<std::string>(), first_use.get<std::string>()) << "the last use was lost";
}

// Results recorded from the phone and never saved come back after a clean quit,
// whichever signal asked for it, also from a run that itself started from a kept
// copy; the configured file stays as it was.
TEST_F(ProgramEndToEndTest, RemoteResultsSurviveEveryCleanQuitAndComeBackAtTheNextStart) {
  const std::string file_before = data_file("default-tournament.json");
  struct Stage {
    QuitRequest quit;
    const char* current_match;
    Json scores;
  };
  // The first match is a best-of-3 and the second a best-of-1: three wins decide both.
  const std::vector<Stage> stages = {{QuitRequest::terminate, "m-first", {1, 0}},
                                     {QuitRequest::interrupt, "m-second", {0, 0}},
                                     {QuitRequest::hang_up, "m-second", {1, 0}}};
  for (const Stage& stage : stages) {
    SCOPED_TRACE(quit_request_name(stage.quit));
    ASSERT_EQ(get("/win/team1")->status, 200);
    ASSERT_TRUE(request_quit(process_.processId(), stage.quit));
    ASSERT_TRUE(process_.waitForFinished(10000));
    EXPECT_EQ(process_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process_.exitCode(), 0);
    EXPECT_FALSE(data_file_exists("recovery/running"));
    ASSERT_TRUE(data_file_exists("recovery/reopen"));
    const std::string kept = data_file("recovery/reopen");

    launch();
    const Json current = get_json("/match/current");
    EXPECT_EQ(current["match"]["id"], stage.current_match);
    EXPECT_EQ(current["match"]["scores"], stage.scores);
    EXPECT_FALSE(data_file_exists("recovery/reopen")) << "the note is used once";
    const std::string log = data_file("logs/zentrel.log");
    EXPECT_NE(log.find("INFO - Opened the unsaved changes of the last run from " + data_ + "/recovery/" + kept),
              std::string::npos)
        << log;
    EXPECT_EQ(data_file("default-tournament.json"), file_before);
  }
  EXPECT_EQ(kept_copies().size(), stages.size());
}

// Teams and matches the tournament file does not hold, as after building them by
// hand and never saving: here the file is emptied under the running program.
TEST_F(ProgramEndToEndTest, ATournamentItsFileDoesNotHoldComesBackAfterACleanQuit) {
  save_to(Tournament(), data_ + "/default-tournament.json");
  const std::string empty_file = data_file("default-tournament.json");
  ASSERT_TRUE(request_quit(process_.processId()));
  ASSERT_TRUE(process_.waitForFinished(10000));
  EXPECT_EQ(process_.exitCode(), 0);
  ASSERT_EQ(kept_copies().size(), 1u);

  launch();
  const Json teams = get_json("/teams")["teams"];
  for (const char* id : {"t-alpha", "t-bravo", "t-charlie", "t-delta"}) EXPECT_TRUE(teams.contains(id)) << id;
  EXPECT_EQ(get_json("/schedule")["schedule"], Json::array({"m-first", "m-second"}));
  EXPECT_EQ(data_file("default-tournament.json"), empty_file) << "the configured file stays as it was";
  const std::string log = data_file("logs/zentrel.log");
  EXPECT_NE(log.find("Opened the unsaved changes of the last run from " + data_ + "/recovery/" + kept_copies()[0]),
            std::string::npos)
      << log;
}

TEST_F(ProgramEndToEndTest, AnUnchangedTournamentEndsAndStartsAsBefore) {
  ASSERT_TRUE(request_quit(process_.processId()));
  ASSERT_TRUE(process_.waitForFinished(10000));
  EXPECT_EQ(process_.exitCode(), 0);
  EXPECT_FALSE(data_file_exists("recovery/running"));
  EXPECT_FALSE(data_file_exists("recovery/reopen"));
  EXPECT_TRUE(kept_copies().empty());

  launch();
  EXPECT_EQ(get_json("/match/current")["match"]["scores"], Json::array({0, 0}));
  EXPECT_EQ(data_file("logs/zentrel.log").find("unsaved changes"), std::string::npos);
  EXPECT_TRUE(kept_copies().empty());
}

// A quit signal in the middle of a burst of remote wins: every win answered 200
// is in the state the clean end kept, and every command turned away was answered
// 503 with a message and never applied; only one answered as taken but not done
// yet may still be. Nothing is answered 200 and then dropped.
TEST_F(ProgramEndToEndTest, CommandsDuringTheCleanEndAreAppliedOrTurnedAwayNeverDropped) {
  ASSERT_TRUE(request_quit(process_.processId()));
  ASSERT_TRUE(process_.waitForFinished(10000));
  write_long_tournament();
  // Nobody reads the access log while the phones are joined: it goes to a file,
  // so a full pipe cannot hold the server's orderly stop up.
  process_.setStandardOutputFile(folder_.path() + "/output.txt");
  launch();

  std::atomic<int> answered{0};
  std::atomic<int> turned_away{0};
  // A slow machine (Wine on two cores) may not apply a win within the route's
  // wait: taken, answered 503 as not done yet, and applied afterwards.
  std::atomic<int> taken_late{0};
  std::atomic<int> cut_off{0};
  std::mutex failures_mutex;
  std::vector<std::string> failures;
  std::atomic<bool> quit_sent{false};
  std::vector<std::thread> phones;
  for (int phone = 0; phone < 4; ++phone) {
    phones.emplace_back([&, phone] {
      httplib::Client client("127.0.0.1", port_);
      client.set_connection_timeout(2);
      client.set_read_timeout(10);
      const auto deadline = std::chrono::steady_clock::now() + 20s;
      for (int sent = 0; std::chrono::steady_clock::now() < deadline; ++sent) {
        auto reply = client.Get((sent + phone) % 2 == 0 ? "/win/team1" : "/win/team2");
        if (!reply) {
          ++cut_off;
          if (quit_sent) return;  // the program has ended
          continue;
        }
        const std::string message = Json::parse(reply->body, nullptr, false).value("message", std::string());
        if (reply->status == 200) {
          ++answered;
          client.Get("/match/current");  // waits until the win is applied, as the remote page does
        } else if (reply->status == 503 && message == kTakenNotDone) {
          ++taken_late;
        } else if (reply->status == 503 && message != "") {
          ++turned_away;
        } else {
          std::lock_guard guard(failures_mutex);
          failures.push_back(std::to_string(reply->status) + " " + reply->body);
        }
      }
    });
  }
  std::this_thread::sleep_for(400ms);
  // A slow machine (Wine) may not have answered a win yet: the quit comes amid the burst.
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (answered == 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(20ms);
  quit_sent = true;
  ASSERT_TRUE(request_quit(process_.processId()));
  for (std::thread& phone : phones) phone.join();
  ASSERT_TRUE(process_.waitForFinished(10000));
  EXPECT_EQ(process_.exitCode(), 0);

  EXPECT_TRUE(failures.empty()) << failures.front();
  ASSERT_GT(answered, 0);
  const int games = recovered_games();
  EXPECT_GE(games, answered.load()) << "a win answered 200 was dropped";
  EXPECT_LE(games, answered + taken_late + cut_off) << "a win turned away was applied";
  const std::vector<std::string> kept = kept_copies();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(data_file("recovery/" + kept[0]), data_file("recovery/latest.json"));
  std::cout << answered << " wins answered 200, " << taken_late << " taken but not done in time, " << turned_away
            << " turned away with 503, " << cut_off << " cut off by the end; " << games << " applied\n";
}

TEST_F(ProgramEndToEndTest, TheInstallationsHostNamesAreAllowedAndForeignSitesAreNot) {
  const std::string port = std::to_string(port_);
  const auto status = [&](const std::string& path, const httplib::Headers& headers) {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(10);
    auto reply = client.Get(path.c_str(), headers);
    return reply ? reply->status : 0;
  };
  EXPECT_EQ(status("/match/current", {{"Host", "scores.lan:" + port}}), 200);
  EXPECT_EQ(status("/match/current", {{"Host", "Scores.LAN"}}), 200);
  EXPECT_EQ(status("/match/current", {{"Host", "scores.lan.attacker.example:" + port}}), 403);
  EXPECT_EQ(status("/win/blue", {{"Host", "rebound.attacker.example:" + port}}), 403);
  EXPECT_EQ(status("/win/blue", {{"Sec-Fetch-Site", "cross-site"}}), 403);
  EXPECT_EQ(get_json("/match/current")["match"]["scores"], Json::array({0, 0})) << "nothing was recorded";
}

// A second Zentrel on the same port: the operator is told what happened and
// what to do, and the window runs on.
TEST_F(ProgramEndToEndTest, ATakenPortIsExplainedAndTheSecondWindowWorksOn) {
  QTemporaryDir second_folder;
  ASSERT_TRUE(lay_out_program(second_folder.path()));
  QProcess second;
  second.setProcessEnvironment(process_.processEnvironment());  // the same port
  second.setWorkingDirectory(second_folder.path());
  second.setProcessChannelMode(QProcess::MergedChannels);
  second.start(second_folder.path() + "/zentrel", QStringList());
  ASSERT_TRUE(second.waitForStarted(10000)) << second.errorString().toStdString();
  std::string said;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (said.find("ZENTREL_WEB_PORT=") == std::string::npos && std::chrono::steady_clock::now() < deadline &&
         second.state() == QProcess::Running) {
    second.waitForReadyRead(200);
    said += second.readAll().toStdString();
  }
  EXPECT_NE(said.find("Web controller not running"), std::string::npos) << said;
  EXPECT_NE(said.find("Port " + std::to_string(port_) + " is already in use"), std::string::npos) << said;
  EXPECT_NE(said.find("works on"), std::string::npos) << said;
  EXPECT_NE(said.find("ZENTREL_WEB_PORT="), std::string::npos) << said;
  EXPECT_EQ(said.find("bug"), std::string::npos) << said;
  EXPECT_EQ(second.state(), QProcess::Running) << "the window works on without the remote";
  request_quit(second.processId());
  if (!second.waitForFinished(10000)) second.kill();
  const auto first_reply = get("/tournament/all");
  ASSERT_TRUE(first_reply) << httplib::to_string(first_reply.error());
  EXPECT_EQ(first_reply->status, 200) << "the first keeps serving";
}

}  // namespace
