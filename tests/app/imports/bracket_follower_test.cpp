/*
 * Runs a BracketFollower against a fake bracket service, once per provider, and checks what its
 * polls do to the tournament, the status text and the list of differences. The fixture imports a
 * bracket from the fake; a test then changes what the fake serves and waits for the follower to
 * notice. The waits go through QTest, which keeps the Qt event loop running meanwhile. The last
 * test needs no service and checks the wording of the status text alone.
 */
#include "app/imports/bracket_follower.h"

#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/startup/install_settings.h"
#include "fake_bracket.h"
#include "support/param_name.h"

namespace {

using namespace std::chrono_literals;

// An entry is a match id and the indexes of its two teams: 0 becomes team "101", 2 becomes "103",
// and -1 is a side still open, held by the placeholder team "666".
const FakeBracket IMPORTED = {{"501", 0, 1}, {"502", 2, 3}, {"503", -1, -1}};
// Differs from IMPORTED in match 503 alone, so its first team going from "666" to "101" shows that
// a poll was merged.
const FakeBracket FINAL_KNOWN = {{"501", 0, 1}, {"502", 2, 3}, {"503", 0, 2}};

// An upper limit for a wait; qWaitFor returns as soon as its condition holds.
constexpr int kWaitMs = 10'000;

class Following : public ::testing::TestWithParam<FakeProvider> {
 protected:
  void SetUp() override {
    serve_bracket(fake, GetParam(), IMPORTED);
    fake.start();
    // The address has to be in the settings before the import gives the follower a bracket to
    // poll.
    settings.provider_settings[provider_of(GetParam()).api.file_key] = fake.base_url();
    store.import(GetParam(), fake);
  }

  // The polls the fake has answered so far (one request of each poll).
  std::size_t polls() {
    // start.gg takes its GraphQL queries at one address, so they can't be told apart by path as
    // the requests of the other two can. Tests compare the count with an earlier one and don't
    // rely on its absolute value.
    if (GetParam() == FakeProvider::startgg) return startgg_sets_queries(fake);
    std::size_t count = 0;
    for (const FakeService::Request& request : fake.requests()) {
      if (request.path.find("/group/") != std::string::npos || request.path.find("participants") != std::string::npos) {
        ++count;
      }
    }
    return count;
  }

  std::string status_text() const {
    return follow_status_text(follower.status(), std::chrono::steady_clock::now());
  }

  FakeService fake;
  InstallSettings settings;
  FollowedStore store;
  // Declared last, so the follower is built after the store and settings it works on and destroyed
  // before them. The times are well below kWaitMs, which leaves room for a poll, a failure and a
  // recovery.
  BracketFollower follower{store.tournament, store.config, settings, store.commands, store.control, store.pipeline,
                           store.log, BracketFollower::Timing{50ms, 200ms, HttpTimeouts{2s, 2s, 2s}}};
};

TEST_P(Following, MergesEachPollAndStopsWhenAnotherTournamentIsOpened) {
  const std::string name = service_name(GetParam());
  EXPECT_EQ(status_text(), name + ": followed, no update yet");

  serve_bracket(fake, GetParam(), FINAL_KNOWN);
  ASSERT_TRUE(QTest::qWaitFor([&] { return store.tournament.get_match("503").teams[0] == "101"; }, kWaitMs));
  EXPECT_EQ(store.tournament.get_match("503").teams, (std::vector<std::string>{"101", "103"}));
  // rfind from position 0 tests for a prefix; the age that follows depends on how fast the test
  // runs.
  EXPECT_EQ(status_text().rfind(name + ": followed, last update ", 0), 0u) << status_text();

  store.service.new_tournament();
  EXPECT_EQ(follower.status().state, FollowStatus::State::none);
  // Counted after the switch. A poll already sent may still be answered, hence the one extra
  // allowed below.
  const std::size_t after_new = polls();
  QTest::qWait(400);
  EXPECT_LE(polls(), after_new + 1) << "at most the poll under way ends";
}

// An error status and a reply without any match both count as failures.
TEST_P(Following, AFailingServiceLeavesTheTournamentAsItWasUntilItAnswersAgain) {
  const std::string name = service_name(GetParam());
  const Tournament before = store.tournament.snapshot();
  for (const bool error_status : {true, false}) {
    // The first pass pairs the error status with a bracket that would change match 503, so a merge
    // in spite of the error would show. The second pass answers normally but with an empty
    // bracket.
    serve_bracket(fake, GetParam(), error_status ? FINAL_KNOWN : FakeBracket{}, error_status);
    ASSERT_TRUE(QTest::qWaitFor([&] { return follower.status().state == FollowStatus::State::failed; }, kWaitMs));
    EXPECT_EQ(status_text().rfind(name + ": update failed (", 0), 0u) << status_text();
    // The first failure comes before any update; the second after one.
    EXPECT_NE(status_text().find(error_status ? "), no update yet" : "), last update "), std::string::npos)
        << status_text();
    if (!error_status) {
      EXPECT_NE(status_text().find(name + " sent no matches"), std::string::npos) << status_text();
    }
    EXPECT_EQ(store.tournament.schedule, before.schedule);
    EXPECT_EQ(store.tournament.get_match("503").teams, before.get_match("503").teams);
    EXPECT_TRUE(follower.differences().list().empty()) << "no match is taken for removed";
    // Serving the imported bracket again brings the follower back to followed without changing the
    // tournament, so the second pass can be compared with the same snapshot.
    serve_bracket(fake, GetParam(), IMPORTED);
    ASSERT_TRUE(QTest::qWaitFor([&] { return follower.status().state == FollowStatus::State::followed; }, kWaitMs));
  }

  serve_bracket(fake, GetParam(), FINAL_KNOWN);
  ASSERT_TRUE(QTest::qWaitFor([&] { return follower.status().state == FollowStatus::State::followed; }, kWaitMs));
  // The status may still be followed from the end of the loop, so the new team is the real sign
  // that polling goes on.
  ASSERT_TRUE(QTest::qWaitFor([&] { return store.tournament.get_match("503").teams[0] == "101"; }, kWaitMs));
}

TEST_P(Following, FollowOffStopsThePollsAndIsKeptWithTheTournament) {
  const std::string name = service_name(GetParam());
  const Change off = store.service.set_bracket_follow(false);
  EXPECT_TRUE(off.tournament_changed) << "saved with the tournament";
  EXPECT_FALSE(store.tournament.bracket_source->follow);
  EXPECT_EQ(status_text(), name + ": not followed");
  const std::size_t at_off = polls();
  // The new final is on offer while following is off. Even if a poll under way picks it up, match
  // 503 must keep its placeholder.
  serve_bracket(fake, GetParam(), FINAL_KNOWN);
  QTest::qWait(400);
  EXPECT_LE(polls(), at_off + 1);
  EXPECT_EQ(store.tournament.get_match("503").teams[0], "666");

  store.service.set_bracket_follow(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return store.tournament.get_match("503").teams[0] == "101"; }, kWaitMs));
}

TEST_P(Following, DifferencesAreListedOnceEachAndClearedWithTheTournament) {
  // Match 501 is left out, which gives one difference on every poll.
  serve_bracket(fake, GetParam(), {{"502", 2, 3}, {"503", -1, -1}});
  int told = 0;
  follower.differences().add_observer([&] { ++told; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return !follower.differences().list().empty(); }, kWaitMs));
  ASSERT_EQ(follower.differences().list().size(), 1u);
  EXPECT_EQ(follower.differences().list()[0].match_id, "501");
  EXPECT_EQ(follower.status().differences, 1);
  const std::size_t polled = polls();
  // Two further polls find the missing match again, yet the observer must not be called a second
  // time.
  ASSERT_TRUE(QTest::qWaitFor([&] { return polls() >= polled + 2; }, kWaitMs));
  EXPECT_EQ(told, 1) << "the same difference again is no news";

  store.service.new_tournament();
  EXPECT_TRUE(follower.differences().list().empty());
}

INSTANTIATE_TEST_SUITE_P(Providers, Following,
                         ::testing::Values(FakeProvider::challonge, FakeProvider::faceit, FakeProvider::startgg),
                         [](const ::testing::TestParamInfo<FakeProvider>& info) {
                           // GoogleTest allows letters, digits and underscores in a test name, and
                           // a service name may hold other characters.
                           return param_name(service_name(info.param));
                         });

TEST(FollowStatusText, SaysWhetherTheServiceIsFollowedAndHowOldItsLastUpdateIs) {
  // One time is used for building the statuses and for the text, so the ages come out exact: 185 s
  // before it reads as "3 min ago".
  const auto now = std::chrono::steady_clock::now();
  struct Case {
    FollowStatus status;
    std::string text;
  };
  FollowStatus followed{FollowStatus::State::followed, "Challonge", now - 12s, "", 0};
  FollowStatus failed{FollowStatus::State::failed, "FACEIT", now - 185s, "FACEIT could not be reached", 2};
  FollowStatus first{FollowStatus::State::failed, "Challonge", std::nullopt, "no Challonge API key is set", 1};
  // An empty status gives no text, a count of 0 differences is left out, and following that is off
  // shows no age although an update was made 5 s ago.
  const std::vector<Case> cases = {
      {{}, ""},
      {followed, "Challonge: followed, last update 12 s ago"},
      {{FollowStatus::State::followed, "FACEIT", std::nullopt, "", 0}, "FACEIT: followed, no update yet"},
      {failed, "FACEIT: update failed (FACEIT could not be reached), last update 3 min ago; 2 differences"},
      {first, "Challonge: update failed (no Challonge API key is set), no update yet; 1 difference"},
      {{FollowStatus::State::off, "Challonge", now - 5s, "", 0}, "Challonge: not followed"},
  };
  for (const Case& c : cases) EXPECT_EQ(follow_status_text(c.status, now), c.text);
}

}  // namespace
