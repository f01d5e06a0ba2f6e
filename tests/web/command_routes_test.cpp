/*
 * Sends commands and reads to a running web server and compares the replies with the tournament
 * and with the calls the window recorded. The test's own thread owns the tournament, and an
 * accepted command waits in a queue until that thread delivers it. So requests normally run on
 * another thread while this one pumps events. Tests about late, closing or replaced states use
 * http_get() directly or through std::async instead, to keep commands queued until a chosen
 * moment. Games recorded directly on the tournament are followed by set_button_states(), because
 * the button states decide which commands are accepted.
 */
#include <array>
#include <chrono>
#include <fstream>
#include <future>
#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "web_test_fixture.h"

#include "base/logger.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::vector<std::string> kCommands = {"/win/team1", "/win/team2", "/win/blue", "/win/red",
                                            "/sideswap",  "/undo",      "/stream/refresh"};

class CommandRoutesTest : public WebServerTest {
 protected:
  void SetUp() override {
    WebServerTest::SetUp();
    // No sample is built here, as one of the tested states is a tournament without a match; tests
    // that need a match build their own.
    start_server();
  }
  // Plays games directly on the tournament, past the window, so they do not show up in
  // window.wins. The button states are brought up to date afterwards; without that, commands would
  // be judged by the state before these games.
  void record(std::initializer_list<int> sides) {
    for (int side : sides) tournament.game_complete(side);
    window.set_button_states();
  }
};

struct StateCase {
  std::string name;
  std::function<void()> prepare;
  // Needs an entry for every path in kCommands, since the lookup with at() throws on a missing
  // one.
  std::map<std::string, int> status;  // per command
};

TEST_F(CommandRoutesTest, EachCommandIsRefusedExactlyWhenItsButtonIsDisabled) {
  const std::vector<StateCase> cases = {
      {"no match at all", [] {},
       {{"/win/team1", 400}, {"/win/team2", 400}, {"/win/blue", 400}, {"/win/red", 400},
        {"/sideswap", 400}, {"/undo", 400}, {"/stream/refresh", 200}}},
      {"first match in play, nothing recorded", [this] { build_sample(); },
       {{"/win/team1", 200}, {"/win/team2", 200}, {"/win/blue", 200}, {"/win/red", 200},
        {"/sideswap", 200}, {"/undo", 400}, {"/stream/refresh", 200}}},
      {"current match has a TBD side",
       [this] {
         build_sample();
         // Three games bring the sample to a match whose sides are not both known: no win can be
         // given, but a swap still can. The fourth game in the next case finishes the last match,
         // which rules out the swap too.
         record({0, 0, 1});
       },
       {{"/win/team1", 400}, {"/win/team2", 400}, {"/win/blue", 400}, {"/win/red", 400},
        {"/sideswap", 200}, {"/undo", 200}, {"/stream/refresh", 200}}},
      {"every match finished",
       [this] {
         build_sample();
         record({0, 0, 1, 0});
       },
       {{"/win/team1", 400}, {"/win/team2", 400}, {"/win/blue", 400}, {"/win/red", 400},
        {"/sideswap", 400}, {"/undo", 200}, {"/stream/refresh", 200}}},
  };
  for (const StateCase& c : cases) {
    for (const std::string& command : kCommands) {
      SCOPED_TRACE(c.name + ": " + command);
      // Each of the 28 pairs of state and command starts from scratch, so an accepted command
      // cannot change the state the next one is checked in.
      tournament.clear_everything();
      // The swap state lives in control and is not part of the tournament; left over from an
      // earlier swap, it would make the expected "swap_state": true come out false.
      control.swapstate = false;
      c.prepare();
      const Json before = tournament.get_current_match_data_json();
      const auto history = tournament.game_history.size();
      // After prepare(), so that only calls caused by the request are counted.
      window.forget_calls();

      const HttpReply reply = get(command);
      // Runs whatever the request queued before the counters are read, so a refused command that
      // still emitted something would be noticed.
      deliver_events();
      ASSERT_EQ(reply.error, "");
      ASSERT_EQ(reply.status, c.status.at(command));
      if (reply.status == 400) {
        EXPECT_EQ(reply.body, "");
        EXPECT_EQ(window.ui_refreshes, 0) << "a refused command emits nothing";
        EXPECT_TRUE(window.wins.empty());
        EXPECT_EQ(window.swaps + window.undos + window.stream_refreshes, 0);
        EXPECT_EQ(tournament.get_current_match_data_json(), before);
        EXPECT_EQ(tournament.game_history.size(), history);
      } else if (command == "/sideswap") {
        // The side swap is the one command whose reply carries a result; the others answer with an
        // empty object.
        EXPECT_EQ(reply.json(), (Json{{"swap_state", true}}));
      } else {
        EXPECT_EQ(reply.json(), Json::object());
      }
    }
  }
}

TEST_F(CommandRoutesTest, EveryAcceptedCommandReachesItsHandler) {
  build_sample();
  // Each command's button state depends on the one before: read between them,
  // which waits until the win has been applied.
  for (const char* path : {"/win/team1", "/undo", "/sideswap", "/stream/refresh"}) {
    // The order matters: the sample starts with no game recorded, where an undo is refused, so the
    // win has to come first.
    ASSERT_EQ(get(path).status, 200) << path;
    get("/match/current");
  }
  deliver_events();
  EXPECT_EQ(window.wins, std::vector<int>{0});
  EXPECT_EQ(window.undos, 1);
  EXPECT_EQ(window.swaps, 1);
  EXPECT_EQ(window.stream_refreshes, 1);
  EXPECT_EQ(window.ui_refreshes, 3) << "win, undo and swap refresh the window; the label refresh does not";
}

TEST_F(CommandRoutesTest, BlueAndRedFollowTheSwapWhileTeam1AndTeam2DoNot) {
  build_sample();
  struct Case {
    bool swapped;
    std::string path;
    // Index into scores. With the sides swapped, blue is side 1: /win/blue must then give
    // scores[1] = 1 and leave scores[0] at 0.
    int side;
  };
  const std::vector<Case> cases = {
      {false, "/win/blue", 0}, {false, "/win/red", 1}, {true, "/win/blue", 1}, {true, "/win/red", 0},
      {false, "/win/team1", 0}, {false, "/win/team2", 1}, {true, "/win/team1", 0}, {true, "/win/team2", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + (c.swapped ? " swapped" : ""));
    control.swapstate = c.swapped;
    window.wins.clear();
    ASSERT_EQ(get(c.path).status, 200);
    // Read before window.wins is checked, as this request waits until the win has been applied.
    const Json scores = get("/match/current").json()["match"]["scores"];
    EXPECT_EQ(window.wins, std::vector<int>{c.side});
    EXPECT_EQ(scores[c.side], 1);
    EXPECT_EQ(scores[1 - c.side], 0);
    // Takes the game back so that each case starts at 0:0; otherwise the scores would add up and
    // the match would end partway through the list.
    tournament.undo();
  }
}

// A command is answered once it is done, so a read sent after its reply shows
// it, whichever command it was.
TEST_F(CommandRoutesTest, AReadRightAfterEachCommandsReplyShowsIt) {
  struct Case {
    std::string path;
    std::function<void()> prepare;
    // Gets the view read after the command's reply. The label refresh has an empty check, so only
    // the call count at the end covers it.
    std::function<void(const Json& current)> check;
  };
  const std::vector<Case> cases = {
      {"/win/team1", [] {}, [](const Json& current) { EXPECT_EQ(current["match"]["scores"], Json::array({1, 0})); }},
      {"/win/team2", [] {}, [](const Json& current) { EXPECT_EQ(current["match"]["scores"], Json::array({0, 1})); }},
      {"/win/blue", [this] { control.swapstate = true; },
       [](const Json& current) { EXPECT_EQ(current["match"]["scores"], Json::array({0, 1})); }},
      {"/win/red", [this] { control.swapstate = true; },
       [](const Json& current) { EXPECT_EQ(current["match"]["scores"], Json::array({1, 0})); }},
      {"/sideswap", [] {}, [](const Json& current) { EXPECT_EQ(current["swap_state"], true); }},
      {"/undo", [this] { record({0}); },
       [](const Json& current) { EXPECT_EQ(current["match"]["scores"], Json::array({0, 0})); }},
      {"/stream/refresh", [] {}, [](const Json&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    rebuild_sample();
    c.prepare();
    window.forget_calls();
    const int port = server->port();
    HttpReply reply, read;
    // Each reply is waited for on another thread while this one, which owns the
    // store, delivers the command: the read goes out only after the reply.
    pump_while([&] {
      // Both requests run one after the other on the same thread, which makes the order of reply
      // and read certain. The results are looked at only after pump_while() has returned.
      reply = http_get(port, c.path);
      read = http_get(port, "/match/current");
    });
    ASSERT_EQ(reply.status, 200) << reply.body;
    c.check(read.json());
    // A win, a swap or an undo adds one to ui_refreshes, and the label refresh adds one to
    // stream_refreshes only, so the sum is 1 for each command and 2 if it were applied twice.
    EXPECT_EQ(window.ui_refreshes + window.stream_refreshes, 1) << "applied once";
  }
}

// A client that waits for each reply meets no backlog: 200 wins in a row on a
// tournament of 40 teams, every one answered 200.
TEST_F(CommandRoutesTest, AScriptThatWaitsForEachReplyIsNeverRefused) {
  std::vector<std::string> teams;
  for (int team = 0; team < 40; ++team) {
    teams.push_back(tournament.add_team(Team{"", "Team " + std::to_string(team), "", 0, "", ""}));
  }
  // Blue, red, blue: three games a match, so 80 matches hold the 200 wins.
  for (int round = 0; round < 4; ++round) {
    for (int team = 0; team < 40; team += 2) {
      Match match;
      // The remainder wraps the pairs round the list: in round 1, team 38 gives indexes 39 and 0,
      // where a plain 40 would be past the end.
      match.teams = {teams[(team + round) % 40], teams[(team + round + 1) % 40]};
      match.best_of = 3;
      tournament.add_match(match);
    }
  }
  window.set_button_states();
  const int port = server->port();
  std::map<int, int> statuses;
  pump_while([&] {
    // The alternation runs on across matches: games 0 to 2 are blue, red, blue and games 3 to 5
    // red, blue, red. So every match goes to three games and none uses up its place after two.
    for (int win = 0; win < 200; ++win) ++statuses[http_get(port, win % 2 ? "/win/red" : "/win/blue").status];
  });
  // Comparing the whole map also catches a single other status, which would add a second key.
  EXPECT_EQ(statuses, (std::map<int, int>{{200, 200}}));
  EXPECT_EQ(tournament.game_history.size(), 200u);
}

// An undo sent as soon as its win was answered always finds the game to undo.
TEST_F(CommandRoutesTest, AnUndoRightAfterItsWinIsNeverLost) {
  build_sample();
  const int port = server->port();
  std::map<int, int> statuses;
  pump_while([&] {
    for (int pair = 0; pair < 300; ++pair) {
      ++statuses[http_get(port, "/win/blue").status];
      // No read in between: had the win been answered before it was applied, there could be no
      // game yet and the undo would get a 400.
      ++statuses[http_get(port, "/undo").status];
    }
  });
  EXPECT_EQ(statuses, (std::map<int, int>{{200, 600}}));
  EXPECT_TRUE(tournament.game_history.empty());
  EXPECT_EQ(get("/match/current").json()["match"]["scores"], Json::array({0, 0}));
}

TEST_F(CommandRoutesTest, ReadsAnswerAtOnceWhenNothingIsPending) {
  build_sample();
  const auto start = Clock::now();
  for (int i = 0; i < 5; ++i) ASSERT_EQ(get("/match/current").status, 200);
  // Far below one 2-second wait: no read slept.
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500));
}

// The store's thread held back: a command not done within two seconds is
// answered 503 with a message; it is still applied once the thread runs.
TEST_F(CommandRoutesTest, ACommandNotDoneWithinTwoSecondsIs503) {
  build_sample();
  const auto start = Clock::now();
  // Called on this thread without pumping, so the thread that would apply the win is itself
  // waiting for the reply and the time limit must run out.
  const HttpReply reply = http_get(server->port(), "/win/team1");
  const auto waited = Clock::now() - start;
  EXPECT_EQ(reply.status, 503);
  EXPECT_EQ(reply.content_type, "application/json");
  EXPECT_TRUE(reply.json()["message"].is_string()) << reply.body;
  // The bounds leave room round the two seconds: a little below for clock differences, and more
  // above for a slow machine.
  EXPECT_GE(waited, std::chrono::milliseconds(1900));
  EXPECT_LT(waited, std::chrono::milliseconds(4000));
  // The win was still queued after the 503 and is applied now, which is why a client must not take
  // this reply to mean that nothing happened.
  deliver_events();
  EXPECT_EQ(window.wins, std::vector<int>{0});
}

TEST_F(CommandRoutesTest, SideSwapAnswersTheSidesAfterTheSwap) {
  build_sample();
  EXPECT_EQ(get("/sideswap").json(), (Json{{"swap_state", true}}));
  EXPECT_EQ(get("/match/current").json()["swap_state"], true);
  // The second swap goes back to false, so the command toggles the state rather than setting it,
  // and each reply shows the state after its own swap.
  EXPECT_EQ(get("/sideswap").json(), (Json{{"swap_state", false}}));
  EXPECT_EQ(window.swaps, 2);
}

// Once the clean end has begun, a command is turned away with a reason and
// changes nothing; reads are still served.
TEST_F(CommandRoutesTest, CommandsAfterTheCleanEndBeganAre503AndChangeNothing) {
  build_sample();
  // One recorded game makes an undo possible, so its refusal below comes from the closing and not
  // from an empty history.
  record({0});
  const Json before = get("/match/current").json();
  control.commands.close(CommandQueue::apply_queued);
  for (const std::string& command : kCommands) {
    SCOPED_TRACE(command);
    const HttpReply reply = get(command);
    deliver_events();
    ASSERT_EQ(reply.error, "");
    EXPECT_EQ(reply.status, 503);
    EXPECT_EQ(reply.content_type, "application/json");
    EXPECT_EQ(reply.json(), (Json{{"message", "Zentrel is closing: the command was not applied."}}));
  }
  EXPECT_TRUE(window.wins.empty());
  // None of these counters goes below zero, so a sum of 0 means that each of them is 0.
  EXPECT_EQ(window.swaps + window.undos + window.stream_refreshes + window.ui_refreshes, 0);
  const HttpReply read = get("/match/current");
  EXPECT_EQ(read.status, 200);
  EXPECT_EQ(read.json(), before);
}

// Commands let in just before the clean end are applied by it, and a swap that
// waits for its result still answers with the new sides: nothing answered 200
// is lost.
TEST_F(CommandRoutesTest, CommandsLetInBeforeTheCleanEndAreAppliedByIt) {
  build_sample();
  const int port = server->port();
  // Sent from other threads because each request blocks until its command is applied, which
  // happens only when this thread closes the queue.
  auto swap = std::async(std::launch::async, [port] { return http_get(port, "/sideswap"); });
  while (commands.waiting() < 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Started only once the swap is waiting, so the queue holds the swap first and the win second.
  auto win = std::async(std::launch::async, [port] { return http_get(port, "/win/team1"); });
  while (commands.waiting() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(window.wins.empty()) << "nothing is applied before the GUI side runs";

  // Runs both queued commands on this thread before it returns, so the checks right below need no
  // deliver_events().
  control.commands.close(CommandQueue::apply_queued);
  EXPECT_EQ(window.swaps, 1);
  // The swap ran first, yet team 1 is still side 0, because /win/team1 does not follow the swap as
  // /win/blue would.
  EXPECT_EQ(window.wins, std::vector<int>{0});
  EXPECT_EQ(tournament.game_history.size(), 1u);
  const HttpReply swapped = swap.get();
  EXPECT_EQ(swapped.status, 200);
  EXPECT_EQ(swapped.json(), (Json{{"swap_state", true}}));
  EXPECT_EQ(win.get().status, 200);
  EXPECT_EQ(http_get(port, "/win/team1").status, 503);
}

TEST_F(CommandRoutesTest, ConcurrentReadersNeverSeeATornOrBrokenReply) {
  // 8 best-of-3 matches between four teams: enough games to keep the writer busy.
  const SampleIds ids = build_sample();
  // Only the matches and games go; the four teams stay, and the checks below rely on 4 teams and 8
  // matches in every reply.
  tournament.clear_matches_and_game_history();
  for (int i = 0; i < 8; ++i) {
    Match match;
    match.teams = {i % 2 ? ids.alpha : ids.charlie, i % 2 ? ids.bravo : ids.delta};
    match.best_of = 3;
    tournament.add_match(match);
  }
  window.set_button_states();
  const int port = server->port();
  std::atomic<bool> writing{true};
  std::atomic<int> bad{0};
  std::atomic<int> reads{0};
  auto reader = [&](const std::string& path, const std::function<bool(const Json&)>& valid) {
    while (writing) {
      const HttpReply reply = http_get(port, path);
      bool ok = reply.status == 200;
      if (ok) {
        // With exceptions turned off, broken text gives a discarded value to test for. A parse
        // error thrown out of a std::thread would end the whole test program.
        const Json body = Json::parse(reply.body, nullptr, false);
        ok = !body.is_discarded() && valid(body);
      }
      if (!ok) ++bad;
      ++reads;
    }
  };
  auto current_valid = [](const Json& view) {
    const Json& scores = view["match"]["scores"];
    // A best-of-3 match ends at two wins, so a higher score would mean a reply mixed from two
    // states.
    return view["teams"].size() == 2 && scores.size() == 2 && scores[0].get<int>() <= 2 &&
           scores[1].get<int>() <= 2 && view.contains("swap_state");
  };
  auto status_valid = [](const Json& view) { return view["schedule"].size() == 8 && view["teams"].size() == 4; };
  auto teams_valid = [](const Json& body) { return body["teams"].size() == 4; };
  auto matches_valid = [](const Json& body) { return body["matches"].size() == 8; };
  std::vector<std::thread> readers;
  readers.emplace_back(reader, "/match/current", current_valid);
  readers.emplace_back(reader, "/match/current", current_valid);
  readers.emplace_back(reader, "/tournament/status", status_valid);
  readers.emplace_back(reader, "/teams", teams_valid);
  readers.emplace_back(reader, "/matches", matches_valid);
  pump_while([&] {
    for (int game = 0; game < 40; ++game) {
      // The last of every five requests is an undo, 8 of the 40. Together with the swap after each
      // game, the wins go to one side: game 0 is blue unswapped and game 1 is red swapped, both
      // side 0.
      const char* path = game % 5 == 4 ? "/undo" : (game % 2 ? "/win/red" : "/win/blue");
      http_get(port, path);
      http_get(port, "/sideswap");
    }
    // The flag must be cleared before the join, or the readers would never stop. The join stays
    // inside the pumped function because a reader may still be waiting for a command that the
    // test's thread has to deliver.
    writing = false;
    for (std::thread& thread : readers) thread.join();
  });
  EXPECT_EQ(bad, 0);
  // Without a minimum number of reads and wins, zero bad replies would prove nothing.
  EXPECT_GT(reads, 50);
  EXPECT_GT(window.wins.size(), 20u);
}

}  // namespace

namespace {

// Gives an empty list when the file cannot be opened, as the first getline() then fails.
std::vector<std::string> log_lines(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

}  // namespace

// Commands checked against one tournament and still queued when another
// replaced it (an import, Open) must not touch the new one.
TEST_F(CommandRoutesTest, CommandsQueuedBehindAReplacementAreDroppedAndLogged) {
  const SampleIds ids = build_sample();
  // Lets /undo pass its check against the old tournament, so that it gets into the queue at all.
  record({0});
  // A full copy keeps the same teams and ids; only the matches and history are then exchanged, so
  // a stale win could well be applied to the new match.
  Tournament replacement = tournament;
  replacement.clear_matches_and_game_history();
  Match match;
  match.teams = {ids.charlie, ids.delta};
  match.best_of = 3;
  replacement.add_match(match);
  window.forget_calls();

  const std::string log = resource_folder() + "/zentrel.log";
  log_file.open(log);
  // Sent, but not delivered yet: the GUI side is busy importing.
  std::vector<std::future<HttpReply>> replies;
  for (const std::string path : {"/win/team1", "/win/red", "/undo", "/stream/refresh"}) {
    const int port = server->port();
    // The port and path are captured by value, because both variables end with this pass of the
    // loop while the request is still running.
    replies.push_back(std::async(std::launch::async, [port, path] { return http_get(port, path); }));
    // Waits until each command is counted before sending the next. This fixes the queue order,
    // which the check of dropped[0] needs, and makes sure that all four are queued before the
    // replacement.
    while (commands.waiting() < static_cast<int>(replies.size())) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // The four commands were accepted for the old tournament and are delivered only after this
  // exchange, which is the moment the test is about.
  window.replace_tournament(replacement);
  deliver_events();
  for (auto& reply : replies) EXPECT_EQ(reply.get().status, 200) << "answered as always";
  // Closed before it is read back, so that all lines written so far are in the file.
  log_file.close();

  EXPECT_TRUE(window.wins.empty());
  EXPECT_EQ(window.undos, 0);
  EXPECT_EQ(window.stream_refreshes, 0);
  EXPECT_EQ(window.ui_refreshes, 0);
  EXPECT_TRUE(tournament.game_history.empty());
  EXPECT_EQ(tournament.get_current_match().scores, (std::array<int, 2>{0, 0}));
  std::vector<std::string> dropped;
  for (const std::string& line : log_lines(log)) {
    // Picks out the warnings about dropped commands, so other lines in the log do not change the
    // count.
    if (line.find("WARNING - Dropped the web command ") != std::string::npos) dropped.push_back(line);
  }
  ASSERT_EQ(dropped.size(), 4u);  // two wins, an undo, a label refresh
  EXPECT_NE(dropped[0].find("team1_win"), std::string::npos) << dropped[0];

  // A command checked against the new tournament goes through.
  EXPECT_EQ(get("/win/team1").status, 200);
  deliver_events();
  // Holds just the new win; the two wins queued earlier never reached the window.
  EXPECT_EQ(window.wins, (std::vector<int>{0}));
  EXPECT_EQ(tournament.get_current_match().scores, (std::array<int, 2>{1, 0}));
}
