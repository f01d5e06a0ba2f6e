#include "providers/startgg_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "providers/network_error.h"
#include "providers/request_budget.h"
#include "support/delayed_cancel.h"
#include "support/fake_startgg.h"
#include "support/registered_provider.h"
#include "support/test_helpers.h"

namespace {

using namespace std::chrono_literals;

// The fake is built with this token, and the classification test searches the reasons for it. It
// has to stay a text that no reason could contain by chance.
const std::string TOKEN = "gg-T0KEN-secret";
const HttpTimeouts SHORT_TIMEOUTS{2s, 2s, 5s};

// A null entrant gives {"entrant": null}, a slot nobody has reached yet. An id keeps the type it
// is passed with, so 11 stays a number and "13" stays text.
Json slot(const Json& entrant) { return {{"entrant", entrant.is_null() ? Json(nullptr) : Json{{"id", entrant}}}}; }

// State 1 with a null winner is also what a set must return to after a reset.
Json unplayed_set(const Json& id, const Json& first, const Json& second) {
  return {{"id", id}, {"state", 1}, {"winnerId", nullptr}, {"slots", Json::array({slot(first), slot(second)})}};
}

// A pool that has begun (numeric and text ids, as the service mixes them) and
// a finals phase that has not (its set is a preview).
FakeStartgg::Event event() {
  FakeStartgg::Event event;
  event.id = "9001";
  event.name = "Main Bracket";
  event.slug = "tournament/spring-cup/event/main-bracket";
  event.entrants = {startgg_entrant(11, "Alpha"), startgg_entrant(12, "Bravo"), startgg_entrant("13", "Charlie"),
                    startgg_entrant(14, "Delta")};
  // Set 101 has a numeric id and entrants 11 and 12; set 102 has a text id and entrants "13" and
  // 14. Tests that report on 102 therefore have to name those teams themselves.
  event.sets = {unplayed_set(101, 11, 12), unplayed_set("102", "13", 14),
                unplayed_set("preview_777_1_0", nullptr, nullptr)};
  return event;
}

// The games are the ids of their winners in the order played. The winner is passed separately and
// not worked out from them, so a case can name one who is not in the set. The default teams are
// those of set 101.
ResultReport result(const std::string& set, const std::string& winner, std::vector<std::string> games,
                    std::array<std::string, 2> teams = {"11", "12"}) {
  return {ResultReport::Kind::result, set, std::move(teams), winner, std::move(games)};
}

// Carries teams 11 and 12 whatever the set is; the reset of 102 is still confirmed with them.
ResultReport reopen(const std::string& set) { return {ResultReport::Kind::reopen, set, {"11", "12"}, "", {}}; }

// GoogleTest builds a new fixture for each test, so sets, recorded requests and the budget start
// afresh.
class StartggReport : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.add_event(event());
    fake.start();
  }
  // Asks the fake for its address at the moment of sending. A null cancel signal means that
  // nothing but the timeouts can end a held request early.
  ReportReply send(const ResultReport& report, HttpTimeouts timeouts = SHORT_TIMEOUTS, CancelSignal* cancel = nullptr) {
    return report_to_startgg(fake.base_url(), TOKEN, timeouts, cancel, budget, report);
  }

  FakeStartgg fake{TOKEN};
  // Far more than the fifteen reports of the longest test, so the budget does not slow the tests
  // down.
  RequestBudget budget{80, 60s};
};

// The registry's report, as the outbox sends it: ids as variables, numbers
// where they are numbers, one game entry per game in the order played.
TEST_F(StartggReport, AResultAndAResetReachTheSetWithItsWinnerAndGames) {
  const ImportSource source{"tournament/spring-cup/event/main-bracket", fake.base_url(), TOKEN, SHORT_TIMEOUTS};
  const ImportProvider::Report& report = registered_provider("startgg").report;
  const ReportReply reply = report(source, result("101", "12", {"11", "12", "12"}), nullptr);
  // A default ReportReply stands for success: confirmed, no reason and no wait.
  EXPECT_EQ(reply, ReportReply{}) << reply.reason;
  ASSERT_FALSE(fake.seen().empty());
  EXPECT_EQ(fake.seen().back().operation, "ReportSet");
  // The report holds its ids as text, yet they arrive as numbers. Games are numbered from 1, so
  // {"11", "12", "12"} becomes game 1 won by 11 and games 2 and 3 won by 12.
  EXPECT_EQ(fake.seen().back().variables,
            Json::parse(R"({"setId": 101, "winnerId": 12, "gameData": [{"winnerId": 11, "gameNum": 1},
                           {"winnerId": 12, "gameNum": 2}, {"winnerId": 12, "gameNum": 3}]})"));
  EXPECT_EQ(fake.set_now("101").at("state"), 3);
  EXPECT_EQ(fake.set_now("101").at("winnerId"), 12);

  // A reset sends the set's id alone; the teams in the report are left out.
  EXPECT_EQ(report(source, reopen("101"), nullptr), ReportReply{});
  EXPECT_EQ(fake.seen().back().variables, Json::parse(R"({"setId": 101})"));
  EXPECT_EQ(fake.set_now("101").at("state"), 1);
  EXPECT_TRUE(fake.set_now("101").at("winnerId").is_null());

  EXPECT_EQ(send(result("102", "14", {"14", "14"}, {"13", "14"})), ReportReply{});
  // The fake lists accepted reports in order with ids as text. A reset leaves the winner and the
  // games empty.
  EXPECT_EQ(fake.reports(), (std::vector<FakeStartgg::Report>{{"ReportSet", "101", "12", {"11", "12", "12"}},
                                                               {"ResetSet", "101", "", {}},
                                                               {"ReportSet", "102", "14", {"14", "14"}}}));
}

// A report whose confirmation was lost is sent again: the set keeps that result.
TEST_F(StartggReport, TheSameReportTwiceLeavesTheSetWithThatResult) {
  const ResultReport report = result("102", "13", {"14", "13", "13"}, {"13", "14"});
  EXPECT_EQ(send(report), ReportReply{});
  // A copy, taken before the second report, so the comparison below can reveal a change that
  // report made.
  const Json after_first = fake.set_now("102");
  EXPECT_EQ(send(report), ReportReply{});
  EXPECT_EQ(fake.set_now("102"), after_first);
  EXPECT_EQ(after_first.at("winnerId"), "13");
  EXPECT_EQ(after_first.at("games"), Json::parse(R"(["14", "13", "13"])"));
}

// Following the event reads a reported result back as the same games.
TEST_F(StartggReport, AReportedResultReadsBackAsThatResult) {
  EXPECT_EQ(send(result("101", "12", {"11", "12", "12"})), ReportReply{});
  const ImportSource source{"tournament/spring-cup/event/main-bracket", fake.base_url(), TOKEN, SHORT_TIMEOUTS};
  const BracketView view = registered_provider("startgg").follow(source, nullptr);
  const auto reported = std::find_if(view.matches.begin(), view.matches.end(),
                                     [](const BracketMatch& match) { return match.id == "101"; });
  // The iterator and the optional result are read below, so the test has to stop here if either is
  // missing.
  ASSERT_NE(reported, view.matches.end());
  ASSERT_TRUE(reported->result);
  // Games are counted per side in slot order: 11 won one and 12 won two, which gives {1, 2}. Side
  // 1 is the second slot, entrant 12.
  EXPECT_EQ(reported->result->games, (std::array<int, 2>{1, 2}));
  EXPECT_EQ(reported->result->winner_side, 1);
}

// The service gone for a while and back on the same address: the report sent
// again then reaches it.
TEST_F(StartggReport, AServiceBackOnItsAddressTakesTheReportSentAgain) {
  const ResultReport report = result("101", "12", {"12", "12"});
  fake.stop();
  EXPECT_EQ(send(report).outcome, ReportReply::Outcome::retry);
  fake.start();
  EXPECT_EQ(send(report), ReportReply{});
  // The attempt made while the service was down left no trace, so just the second one counts.
  EXPECT_EQ(fake.reports().size(), 1u);
}

// The last two fields have defaults, so a case names them when it expects a wait or expects that
// no request is answered.
struct ClassificationCase {
  std::string name;
  std::function<void(FakeStartgg&)> service;  // how the service behaves
  ResultReport report;
  ReportReply::Outcome outcome;
  std::string reason;  // a part of the reason
  std::chrono::milliseconds retry_after{0};
  bool answered = true;  // the service answered a request of it
};

// Retry covers faults that may pass: no connection, a timeout, 502, 503 and the rate limit.
// Refused covers what sending again would not cure, such as a bad token, an unknown set or a wrong
// winner.
TEST_F(StartggReport, EachReplyIsConfirmedSentAgainOrRefusedWithAReasonWithoutTheToken) {
  using Outcome = ReportReply::Outcome;
  auto healthy = [](FakeStartgg&) {};
  const ResultReport won = result("101", "11", {"11", "11"});
  const std::string expired =
      "It may have expired: a token lasts a year. Make a new one at https://start.gg/admin/profile/developer";
  const std::vector<ClassificationCase> cases = {
      {"confirmed", healthy, won, Outcome::confirmed, ""},
      {"reset confirmed", healthy, reopen("102"), Outcome::confirmed, ""},
      {"service gone", [](FakeStartgg& f) { f.stop(); }, won, Outcome::retry,
       "No answer from 127.0.0.1:", 0ms, false},
      {"no answer in time", [](FakeStartgg& f) { f.hold_requests(true); }, won, Outcome::retry,
       "the request timed out after 400 ms", 0ms, false},
      {"server error", [](FakeStartgg& f) { f.fail_with(503); }, won, Outcome::retry,
       "start.gg answered with status 503 (a fault on its side)."},
      {"bad gateway", [](FakeStartgg& f) { f.fail_with(502); }, won, Outcome::retry, "status 502"},
      {"rate limit", [](FakeStartgg& f) { f.refuse_for_rate(true); }, won, Outcome::retry,
       "start.gg took no more requests for now: too many with this token (at most 80 a minute). "
       "(Rate limit exceeded - api-token)",
       60s},
      {"bare 400", [](FakeStartgg& f) { f.fail_with(400); }, won, Outcome::refused,
       "start.gg refused the token (status 400). " + expired},
      {"401", [](FakeStartgg& f) { f.fail_with(401); }, won, Outcome::refused, "(status 401). " + expired},
      {"403", [](FakeStartgg& f) { f.fail_with(403); }, reopen("101"), Outcome::refused, "(status 403). " + expired},
      {"unknown set", healthy, result("999", "11", {"11"}), Outcome::refused,
       "start.gg refused the result of set 999: Set not found"},
      {"unknown set reset", healthy, reopen("999"), Outcome::refused,
       "start.gg refused the reset of set 999: Set not found"},
      {"winner not in the set", healthy, result("101", "13", {"13"}), Outcome::refused,
       "start.gg refused the result of set 101: The winner is not an entrant of this set"},
      {"preview set", healthy, result("preview_777_1_0", "11", {"11"}), Outcome::refused,
       "its phase has not started there", 0ms, false},
      {"other status", [](FakeStartgg& f) { f.fail_with(404); }, won, Outcome::refused,
       "start.gg answered the result of set 101 with status 404."},
  };
  for (const ClassificationCase& c : cases) {
    // A new service per case, because a stopped, held or failing one would spoil the next case,
    // and because the check on seen() needs an empty start.
    FakeStartgg service(TOKEN);
    service.add_event(event());
    service.start();
    // Applied after the start, since stopping the service needs one that runs.
    c.service(service);
    const ReportReply reply =
        report_to_startgg(service.base_url(), TOKEN, {1s, 1s, 400ms}, nullptr, budget, c.report);
    EXPECT_EQ(reply.outcome, c.outcome) << c.name << ": " << reply.reason;
    // An empty expected text would be found in any reason, so it is compared for equality instead.
    if (c.reason.empty()) {
      EXPECT_EQ(reply.reason, "") << c.name;
    } else {
      EXPECT_NE(reply.reason.find(c.reason), std::string::npos) << c.name << ": " << reply.reason;
    }
    EXPECT_EQ(reply.retry_after, c.retry_after) << c.name;
    EXPECT_EQ(reply.reason.find(TOKEN), std::string::npos) << c.name;
    // False for the stopped and the held service, and for the preview set, which is refused
    // without a request being answered.
    EXPECT_EQ(!service.seen().empty(), c.answered) << c.name;
  }
}

TEST_F(StartggReport, ACancelEndsARequestTheServiceHolds) {
  fake.hold_requests(true);
  CancelSignal cancel;
  // Declared after the signal, so it is destroyed before it.
  const DelayedCancel canceller(cancel, 200ms);
  const auto began = std::chrono::steady_clock::now();
  // With timeouts of 30 s, an end within 5 s can come from the cancel alone. It surfaces as an
  // exception and not as a reply to be sent again.
  EXPECT_THROW(send(result("101", "11", {"11"}), {30s, 30s, 30s}, &cancel), RequestCancelled);
  EXPECT_LT(std::chrono::steady_clock::now() - began, 5s);
}

}  // namespace
