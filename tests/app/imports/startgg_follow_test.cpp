/*
 * Follows a start.gg event through the import and later polls, against a fake that records each
 * request. The fixture imports the event once; a test then changes the fake's event and calls
 * poll, which fetches a view and merges it into the store. What the store holds and what the merge
 * reports show how sets were matched. The recorded operations show which queries a poll needed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/imports/bracket_merge.h"
#include "fake_bracket.h"
#include "support/fake_startgg.h"

namespace {

using namespace std::chrono_literals;

const std::string EVENT = "tournament/spring-cup/event/main";

// A null entrant stands for a side not known yet, and is passed on as null rather than as an
// object with a null id.
Json slot(const Json& entrant) {
  return {{"entrant", entrant.is_null() ? Json(nullptr) : Json{{"id", entrant}}}, {"standing", nullptr}};
}

// The id is a Json because preview sets have text ids and started ones have numbers.
Json set(const Json& id, int round, const std::string& group, const Json& first, const Json& second) {
  return {{"id", id},       {"fullRoundText", "Round " + std::to_string(round)},
          {"round", round}, {"totalGames", 3},
          {"winnerId", nullptr}, {"state", 1},
          {"phaseGroup", {{"id", group}}}, {"slots", Json::array({slot(first), slot(second)})}};
}

// A pool that has begun and a top-four phase not started: its sets are previews.
FakeStartgg::Event event_with_previews() {
  FakeStartgg::Event event{.id = "900", .name = "Main", .slug = EVENT};
  event.phase_groups = Json::array({{{"id", 7001}, {"phase", {{"id", 1}, {"phaseOrder", 1}}}},
                                    {{"id", 7002}, {"phase", {{"id", 2}, {"phaseOrder", 2}}}}});
  for (int id = 101; id <= 104; ++id) event.entrants.push_back(startgg_entrant(id, "Team " + std::to_string(id)));
  event.sets = {set(501, 1, "7001", 101, 102), set(502, 1, "7001", 103, 104),
                set("preview_7002_1_0", 1, "7002", nullptr, nullptr),
                set("preview_7002_1_1", 1, "7002", nullptr, nullptr),
                set("preview_7002_2_0", 2, "7002", nullptr, nullptr)};
  return event;
}

class StartggFollowing : public ::testing::Test {
 protected:
  // The import must come before any poll, since the merge compares the fetched view with what the
  // store already holds.
  void SetUp() override {
    fake.add_event(event_with_previews());
    fake.start();
    const ImportSource from{EVENT, fake.base_url(), "test-key", HttpTimeouts{2s, 2s, 2s}};
    store.service.take_import(run_import(startgg, store.service.snapshot(), from, nullptr, store.log));
  }

  BracketMerge poll() {
    BracketUpdate update;
    update.view = std::make_shared<BracketView>(
        startgg.follow(ImportSource{EVENT, fake.base_url(), "test-key", HttpTimeouts{2s, 2s, 2s}}, nullptr));
    update.service = startgg.name;
    BracketMerge found;
    // The callback writes to a local of this call, so the result relies on merge_bracket calling
    // it before returning; without a call, poll returns an empty merge.
    update.merged = [&found](const BracketMerge& merge) { found = merge; };
    store.service.merge_bracket(update);
    return found;
  }

  std::size_t asked(const std::string& operation) const {
    const auto seen = fake.seen();
    return static_cast<std::size_t>(std::count_if(
        seen.begin(), seen.end(), [&](const FakeStartgg::Seen& request) { return request.operation == operation; }));
  }

  FakeStartgg fake{"test-key"};
  FollowedStore store;
  // A reference to the registered provider, so the import and the later polls go through the same
  // one.
  const ImportProvider& startgg = provider_of(FakeProvider::startgg);
};

// Once its phase starts, start.gg numbers a preview set afresh: the match keeps
// the id the import gave it, and is neither removed nor added.
TEST_F(StartggFollowing, PreviewSetsNumberedOnceThePhaseStartsAreTheSameMatches) {
  // A copy taken before the poll, because the merge works on the tournament itself.
  const std::vector<std::string> imported = store.tournament.schedule;
  FakeStartgg::Event started = event_with_previews();
  // Entries 2 to 4 are the three preview sets, replaced in their order. preview_7002_1_0 becomes
  // 80001 and gains teams 101 and 103, so the match must be found by its place and not by its id.
  started.sets[2] = set(80001, 1, "7002", 101, 103);
  started.sets[3] = set(80002, 1, "7002", nullptr, nullptr);
  started.sets[4] = set(80003, 2, "7002", nullptr, nullptr);
  fake.set_events({started});

  const BracketMerge merged = poll();

  EXPECT_EQ(store.tournament.schedule, imported);
  EXPECT_TRUE(merged.differences.empty()) << merged.differences.front().text;
  // The new teams arrive under the imported id, which shows that the set was matched and not
  // merely left alone.
  EXPECT_EQ(store.tournament.get_match("preview_7002_1_0").teams, (std::vector<std::string>{"101", "103"}));
  EXPECT_FALSE(store.tournament.matches.contains("80001"));
}

// A poll asks for the sets alone; the event and its entrants only when a set
// names what the last answer did not have.
TEST_F(StartggFollowing, EntrantsAreAskedForOnlyWhenASetNamesANewOne) {
  // The first poll may have to ask for more than the sets, so the counts are taken after it and
  // the second poll is measured against them.
  poll();
  const std::size_t entrants = asked("EventEntrants");
  const std::size_t event = asked("EventPhaseGroups");
  poll();
  EXPECT_EQ(asked("EventEntrants"), entrants);
  EXPECT_EQ(asked("EventPhaseGroups"), event);

  FakeStartgg::Event grown = event_with_previews();
  grown.entrants.push_back(startgg_entrant(105, "Newcomer"));
  // The set names entrant 105, which the last answer did not have; adding the entrant alone would
  // give the poll no reason to ask.
  grown.sets.push_back(set(503, 2, "7001", 105, 101));
  fake.set_events({grown});
  const BracketMerge merged = poll();

  // One request more, not merely some: the missing entrant costs a single further query.
  EXPECT_EQ(asked("EventEntrants"), entrants + 1);
  EXPECT_EQ(store.tournament.get_match("503").teams, (std::vector<std::string>{"105", "101"}));
  EXPECT_EQ(store.tournament.teams.at("105").players, (std::vector<Player>{{"Newcomer", "", ""}}));
  EXPECT_TRUE(merged.differences.empty());
}

}  // namespace
