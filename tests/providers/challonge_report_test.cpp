/*
 * Checks how match results and reopenings are reported to Challonge, using a fake service on this
 * machine. The tests send a report, either directly or through the registered provider, and
 * compare the reply with what the fake then holds and which requests it received. They cover the
 * order of players, repeated reports, reading a result back, sorting failures into those to retry
 * and those refused, and cancelling.
 */
#include "providers/challonge_report.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "providers/network_error.h"
#include "support/delayed_cancel.h"
#include "support/fake_challonge.h"
#include "support/registered_provider.h"
#include "support/test_helpers.h"

namespace {

using namespace std::chrono_literals;

// None of the expected reasons contains this text, so a reply in which it is found has given the
// key away.
const std::string KEY = "chal-K3Y-secret";
const std::string TOURNAMENT = "spring_cup";
const HttpTimeouts SHORT_TIMEOUTS{2s, 2s, 5s};

// Matches 5001 and 5002 have both players. Match 5003 is pending with empty slots, so the players
// of a report can't agree with it.
void add_bracket(FakeChallonge& fake) {
  for (const char* id : {"101", "102", "103", "104"}) fake.add_participant(id, std::string("Team ") + id);
  fake.add_match({"5001", "101", "102"});
  fake.add_match({"5002", "103", "104"});
  fake.add_match({"5003", "", "", "pending"});
}

// `teams` is in the order of the sides here, and `games` names the winner of each game by team id:
// {"102", "101", "102"} is a 2-1 for team 102.
ResultReport result(const std::string& match, std::array<std::string, 2> teams, const std::string& winner,
                    std::vector<std::string> games) {
  return {ResultReport::Kind::result, match, std::move(teams), winner, std::move(games)};
}

// A reopening carries no winner and no games. The teams are 101 and 102 even for match 5002, which
// 103 and 104 play, and that reopening is still expected to succeed.
ResultReport reopen(const std::string& match) { return {ResultReport::Kind::reopen, match, {"101", "102"}, "", {}}; }

// Each test has its own fake, filled with the bracket before it starts to answer. send() calls the
// reporting function without going through the provider registry.
class ChallongeReport : public ::testing::Test {
 protected:
  void SetUp() override {
    add_bracket(fake);
    fake.start();
  }
  ReportReply send(const ResultReport& report, HttpTimeouts timeouts = SHORT_TIMEOUTS, CancelSignal* cancel = nullptr) {
    return report_to_challonge(TOURNAMENT, KEY, fake.base_url(), timeouts, cancel, report);
  }

  FakeChallonge fake{TOURNAMENT, KEY};
};

// Scores go player 1 first as the service holds the match, whichever side the
// operator put each team on here.
TEST_F(ChallongeReport, AResultGoesInTheServicesPlayerOrderAndAReopenReopens) {
  const ImportSource source{TOURNAMENT, fake.base_url(), KEY, SHORT_TIMEOUTS};
  // Taken from the registry, so the way the provider hands on the source's tournament, address,
  // key and timeouts is tested too.
  const ImportProvider::Report& report = registered_provider("challonge").report;
  EXPECT_EQ(report(source, result("5002", {"103", "104"}, "103", {"103", "104", "103"}), nullptr), ReportReply{});
  // Team 102 is the first side here but player 2 on the service. Its wins in games one and three
  // are therefore written 0-1 and the game it lost 1-0, giving 0-1,1-0,0-1. The winner is sent as
  // an id, so it needs no swapping.
  EXPECT_EQ(report(source, result("5001", {"102", "101"}, "102", {"102", "101", "102"}), nullptr), ReportReply{})
      << "sides swapped here";
  EXPECT_EQ(fake.match("5001"), (FakeChallonge::Match{"5001", "101", "102", "complete", "0-1,1-0,0-1", "102"}));
  EXPECT_EQ(report(source, reopen("5002"), nullptr), ReportReply{});
  EXPECT_EQ(fake.match("5002"), (FakeChallonge::Match{"5002", "103", "104", "open", "", ""}));
  EXPECT_EQ(fake.changes(), (std::vector<FakeChallonge::Change>{{"update", "5002", "1-0,0-1,1-0", "103"},
                                                                 {"update", "5001", "0-1,1-0,0-1", "102"},
                                                                 {"reopen", "5002", "", ""}}));
  std::vector<std::string> paths;
  for (const FakeService::Request& request : fake.requests()) paths.push_back(request.path);
  // A result takes two requests to the same path, of which only one is a change: the match is read
  // for its player order, then updated. A reopening needs no order and takes a single request.
  EXPECT_EQ(paths, (std::vector<std::string>{"/v1/tournaments/spring_cup/matches/5002.json",
                                             "/v1/tournaments/spring_cup/matches/5002.json",
                                             "/v1/tournaments/spring_cup/matches/5001.json",
                                             "/v1/tournaments/spring_cup/matches/5001.json",
                                             "/v1/tournaments/spring_cup/matches/5002/reopen.json"}));
}

// A report whose confirmation was lost is sent again: the match keeps that result.
TEST_F(ChallongeReport, TheSameReportTwiceLeavesTheMatchWithThatResult) {
  const ResultReport report = result("5001", {"101", "102"}, "101", {"101", "101"});
  EXPECT_EQ(send(report), ReportReply{});
  // The match is already complete at this point, and the second sending must be confirmed all the
  // same.
  EXPECT_EQ(send(report), ReportReply{});
  EXPECT_EQ(fake.match("5001"), (FakeChallonge::Match{"5001", "101", "102", "complete", "1-0,1-0", "101"}));
}

// Following the tournament reads a reported result back as the same games.
TEST_F(ChallongeReport, AReportedResultReadsBackAsThatResult) {
  // The games go to 102, 101 and 101. The service has 101 as player 1, so it reads back as two
  // games to one, with side 0 the winner although 101 is the second side in this report. Two wins
  // were needed, hence best of 3.
  EXPECT_EQ(send(result("5001", {"102", "101"}, "101", {"102", "101", "101"})), ReportReply{});
  const ImportSource source{TOURNAMENT, fake.base_url(), KEY, SHORT_TIMEOUTS};
  const BracketView view = registered_provider("challonge").follow(source, nullptr);
  ASSERT_EQ(view.matches.at(0).id, "5001");
  ASSERT_TRUE(view.matches.at(0).result);
  const ReplayPlan& read = *view.matches.at(0).result;
  EXPECT_EQ(read.games, (std::array<int, 2>{2, 1}));
  EXPECT_EQ(read.winner_side, 0);
  EXPECT_EQ(read.best_of, 3);
}

// `service` brings the fake into the state the case needs. An empty `reason` means that the reply
// must give none at all.
struct ClassificationCase {
  std::string name;
  std::function<void(FakeChallonge&)> service;
  ResultReport report;
  ReportReply::Outcome outcome;
  std::string reason;  // a part of the reason
};

// Failures that may pass, such as no answer, a timeout or status 429, 500 or 503, are to be sent
// again. Those that the same report would meet again, such as a refused key, an unknown match,
// other players or status 406, are refused for good.
TEST_F(ChallongeReport, EachReplyIsConfirmedSentAgainOrRefusedWithAReasonWithoutTheKey) {
  using Outcome = ReportReply::Outcome;
  auto healthy = [](FakeChallonge&) {};
  const ResultReport won = result("5001", {"101", "102"}, "102", {"102", "102"});
  const std::string key_refused = ": it refused the API key. Check the key in config.cfg (challonge_api_key)";
  const std::vector<ClassificationCase> cases = {
      {"confirmed", healthy, won, Outcome::confirmed, ""},
      {"reopen confirmed", healthy, reopen("5001"), Outcome::confirmed, ""},
      {"service gone", [](FakeChallonge& f) { f.stop(); }, won, Outcome::retry, "No answer from 127.0.0.1:"},
      {"no answer in time", [](FakeChallonge& f) { f.hold_requests(true); }, won, Outcome::retry,
       "the request timed out after 400 ms"},
      {"server error", [](FakeChallonge& f) { f.fail_with(500); }, won, Outcome::retry,
       "Challonge answered the result of match 5001 with status 500 (a fault on its side)."},
      {"unavailable", [](FakeChallonge& f) { f.fail_with(503); }, reopen("5001"), Outcome::retry,
       "Challonge answered the reopening of match 5001 with status 503"},
      {"too many requests", [](FakeChallonge& f) { f.fail_with(429); }, won, Outcome::retry,
       "with status 429 (too many requests)."},
      {"401", [](FakeChallonge& f) { f.fail_with(401); }, won, Outcome::refused,
       "Challonge answered with status 401" + key_refused},
      {"403", [](FakeChallonge& f) { f.fail_with(403); }, reopen("5001"), Outcome::refused,
       "Challonge answered with status 403" + key_refused},
      {"unknown match", healthy, result("9999", {"101", "102"}, "101", {"101"}), Outcome::refused,
       "Challonge has no match 9999 in the tournament spring_cup (status 404)"},
      {"unknown match reopened", healthy, reopen("9999"), Outcome::refused, "Challonge has no match 9999"},
      {"open slots", healthy, result("5003", {"101", "102"}, "101", {"101"}), Outcome::refused,
       "Challonge's match 5003 has other players than this match here"},
      {"other players", healthy, result("5001", {"103", "104"}, "103", {"103"}), Outcome::refused,
       "Challonge's match 5001 has other players than this match here"},
      {"other status", [](FakeChallonge& f) { f.fail_with(406); }, won, Outcome::refused,
       "Challonge answered the result of match 5001 with status 406."},
  };
  for (const ClassificationCase& c : cases) {
    // Each case has a fake of its own, because some cases stop it or make it hold or fail its
    // requests, which would spoil the cases after them.
    FakeChallonge service(TOURNAMENT, KEY);
    add_bracket(service);
    service.start();
    // This runs after start(), so the "service gone" case stops a fake that was already listening
    // and leaves an address where nothing answers.
    c.service(service);
    // The 400 ms limit keeps the held request short and appears word for word in the reason
    // expected for it, so the two must change together.
    const ReportReply reply = report_to_challonge(TOURNAMENT, KEY, service.base_url(), {1s, 1s, 400ms}, nullptr,
                                                  c.report);
    EXPECT_EQ(reply.outcome, c.outcome) << c.name << ": " << reply.reason;
    if (c.reason.empty()) {
      EXPECT_EQ(reply.reason, "") << c.name;
    } else {
      EXPECT_NE(reply.reason.find(c.reason), std::string::npos) << c.name << ": " << reply.reason;
    }
    // This is checked for every case, including 401 and 403, whose reasons name the config entry
    // but must not show its value.
    EXPECT_EQ(reply.reason.find(KEY), std::string::npos) << c.name;
  }
}

// The service's own errors list is shown as it gave it.
TEST_F(ChallongeReport, AValidationRefusalShowsTheServicesErrors) {
  // The players agree with the report, so it gets past the comparison of players; the match is
  // pending, so it is the service that refuses, with status 422.
  fake.add_match({"5004", "101", "102", "pending"});
  const ReportReply reply = send(result("5004", {"101", "102"}, "101", {"101"}));
  EXPECT_EQ(reply, (ReportReply{ReportReply::Outcome::refused,
                                "Challonge refused the result of match 5004 (status 422): Match is not open for "
                                "reporting",
                                0ms}));
}

TEST_F(ChallongeReport, ACancelEndsARequestTheServiceHolds) {
  fake.hold_requests(true);
  CancelSignal cancel;
  const DelayedCancel canceller(cancel, 200ms);
  const auto began = std::chrono::steady_clock::now();
  // The timeouts are 30 s and the cancel is set for 200 ms, so an end within 5 s is the cancel's
  // doing. A timeout would also come back as a reply to retry, not as a RequestCancelled.
  EXPECT_THROW(send(reopen("5001"), {30s, 30s, 30s}, &cancel), RequestCancelled);
  EXPECT_LT(std::chrono::steady_clock::now() - began, 5s);
}

}  // namespace
