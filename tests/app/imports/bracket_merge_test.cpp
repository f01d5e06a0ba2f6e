/*
 * Checks how a newly polled bracket is merged into a tournament that is already being played. A
 * table of cases is run against each provider: import a first bracket from a fake service, record
 * the operator's games, serve a second bracket, merge it through the service's command and compare
 * the tournament with the expected state. A second test repeats the merge to show that it settles,
 * and a third follows the game history through an undo. The merge is called directly instead of by
 * a follower, so there are no polls to wait for.
 */
#include "app/imports/bracket_merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <ostream>
#include <string>
#include <vector>

#include "app/commands/command_queue.h"
#include "fake_bracket.h"
#include "support/param_name.h"

namespace {

// The bracket as imported: two open matches, the final still waiting for both.
const FakeBracket IMPORTED = {{"501", 0, 1}, {"502", 2, 3}, {"503", -1, -1}};

// The defaults describe a match not yet played, so a case that cares about teams alone lists
// nothing else.
struct ExpectedMatch {
  std::vector<std::string> teams;
  std::array<int, 2> scores{0, 0};
  bool finished = false;
};

// One row of the table: what the operator did, what the service then says, and the tournament
// expected after the merge. Matches left out of the expected map are not checked one by one, but
// the schedule and the number of differences are compared in full.
struct MergeCase {
  std::string name;
  // Games the operator records before the poll, as (match, side) in order; a
  // match is played as a best-of 3.
  std::vector<std::pair<std::string, int>> games = {};
  // An entry is a match id, two team indexes, and for a finished match true and its two scores.
  // Index 0 is team "101" (Alpha), 1 is "102" (Bravo), 2 is "103" (Charlie), 3 is "104" (Delta);
  // -1 is an open side, which the tournament fills with the placeholder "666".
  FakeBracket polled;
  std::vector<std::string> schedule;
  std::string on_air;  // the current match after the merge; empty: none left
  std::map<std::string, ExpectedMatch> matches = {};
  // Match id and a piece of its difference's text ("{service}" for the service's name).
  std::map<std::string, std::string> differences = {};
  // Checked both ways: when false, the merge must not ask for the labels at once.
  bool labels_at_once = false;
  // The tournament must end up with one team more than this, the placeholder.
  int polled_teams = 4;  // the teams the service has at the poll
};

// GoogleTest finds this by argument lookup and prints the case name in a failure instead of the
// raw bytes of the struct.
void PrintTo(const MergeCase& merge_case, std::ostream* out) { *out << merge_case.name; }

// In the placeholder case the operator finishes 501 at 2-0 and 502 at 0-2, which puts 503 on air
// with open sides; the poll names indexes 0 and 3, so its teams become "101" and "104". In the off
// stream case 501 stands at 0-1 when 502 arrives finished at 2-1: 502 moves to the front of the
// schedule and 501 stays on air, now in second place. Where the service names other teams for 502,
// its 2-0 is not taken over either, and the match stays at 0-0.
const std::vector<MergeCase> CASES = {
    {.name = "pending match gets the teams the service now knows",
     .polled = {{"501", 0, 1}, {"502", 2, 3}, {"503", 0, -1}},
     .schedule = {"501", "502", "503"},
     .on_air = "501",
     .matches = {{"503", {{"101", "666"}}}}},
    {.name = "placeholder on air is replaced at once",
     .games = {{"501", 0}, {"501", 0}, {"502", 1}, {"502", 1}},
     .polled = {{"501", 0, 1, true, 2, 0}, {"502", 2, 3, true, 0, 2}, {"503", 0, 3}},
     .schedule = {"501", "502", "503"},
     .on_air = "503",
     .matches = {{"503", {{"101", "104"}}}},
     .labels_at_once = true},
    {.name = "result played off stream is recorded in front of the match on air",
     .games = {{"501", 1}},
     .polled = {{"501", 0, 1}, {"502", 2, 3, true, 2, 1}, {"503", -1, -1}},
     .schedule = {"502", "501", "503"},
     .on_air = "501",
     .matches = {{"502", {{"103", "104"}, {2, 1}, true}}, {"501", {{"101", "102"}, {0, 1}, false}}},
     .labels_at_once = true},
    {.name = "result held is kept against another result of the service",
     .games = {{"501", 0}, {"501", 0}},
     .polled = {{"501", 0, 1, true, 0, 2}, {"502", 2, 3}, {"503", -1, -1}},
     .schedule = {"501", "502", "503"},
     .on_air = "502",
     .matches = {{"501", {{"101", "102"}, {2, 0}, true}}},
     .differences = {{"501", "Alpha vs Bravo ({service} match 501): Zentrel has 2-0, {service} has 0-2"}}},
    {.name = "match removed by the service is kept with its results",
     .games = {{"501", 0}, {"501", 0}},
     .polled = {{"502", 2, 3}, {"503", 0, -1}},
     .schedule = {"501", "502", "503"},
     .on_air = "502",
     .matches = {{"501", {{"101", "102"}, {2, 0}, true}}, {"503", {{"101", "666"}}}},
     .differences = {{"501", "not on {service}; kept"}}},
    {.name = "match whose known teams the service names otherwise keeps them",
     .polled = {{"501", 0, 1}, {"502", 3, 0, true, 2, 0}, {"503", -1, -1}},
     .schedule = {"501", "502", "503"},
     .on_air = "501",
     .matches = {{"502", {{"103", "104"}}}},
     .differences = {{"502", "Charlie vs Delta ({service} match 502): {service} has Delta vs Alpha; the match keeps "
                             "its teams"}}},
    {.name = "match added by the service is appended",
     .polled = {{"501", 0, 1}, {"502", 2, 3}, {"503", -1, -1}, {"504", 1, 3}},
     .schedule = {"501", "502", "503", "504"},
     .on_air = "501",
     .matches = {{"504", {{"102", "104"}}}}},
    {.name = "team added by the service joins with its match",
     .polled = {{"501", 0, 1}, {"502", 2, 3}, {"503", -1, -1}, {"504", 4, 1}},
     .schedule = {"501", "502", "503", "504"},
     .on_air = "501",
     .matches = {{"504", {{"105", "102"}}}},
     .polled_teams = 5},
};

std::string with_service(std::string text, const std::string& service) {
  const std::string mark = "{service}";
  // The search starts from the beginning after each replacement, so the service name must not
  // itself contain the mark, or the loop would not end.
  for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark)) text.replace(at, mark.size(), service);
  return text;
}

class BracketMerging : public ::testing::TestWithParam<std::tuple<FakeProvider, MergeCase>> {
 protected:
  void import(FakeProvider provider) {
    serve_bracket(service, provider, IMPORTED);
    service.start();
    store.import(provider, service);
  }

  // Must be called through ASSERT_NO_FATAL_FAILURE: a failed ASSERT in here leaves this helper but
  // not the test that called it.
  void play(const std::vector<std::pair<std::string, int>>& games) {
    for (const auto& [id, side] : games) {
      Tournament& tournament = store.tournament;
      // win() counts for the match on air, so a game listed for another match would be recorded in
      // the wrong place.
      ASSERT_EQ(tournament.get_current_match().id, id);
      // Fetched anew for each game, so that the edit writes back the scores reached so far. With
      // best of 3, a second win for the same side ends the match and the next one goes on air.
      Match match = tournament.get_match(id);
      match.best_of = 3;
      store.service.edit_match(id, match);
      store.service.win(side);
    }
  }

  // The service's view polled as the follower does, merged through the service's command.
  std::pair<Change, BracketMerge> merge(FakeProvider provider) {
    BracketUpdate update;
    const ImportProvider& description = provider_of(provider);
    update.view = std::make_shared<BracketView>(description.follow(bracket_source(service, provider), nullptr));
    update.service = service_name(provider);
    BracketMerge found;
    // The callback writes to a local variable that is read right after merge_bracket, so it has to
    // run before that call returns. If it doesn't run, the result is an empty merge.
    update.merged = [&found](const BracketMerge& merge) { found = merge; };
    const Change change = store.service.merge_bracket(update);
    return {change, found};
  }

  FollowedStore store;
  FakeService service;
};

TEST_P(BracketMerging, FollowsTheServiceWithoutTakingAnythingAway) {
  const auto& [provider, merge_case] = GetParam();
  const std::string name = service_name(provider);
  ASSERT_NO_FATAL_FAILURE(import(provider));
  // A fatal check, as the next line reads through the optional value.
  ASSERT_TRUE(store.tournament.bracket_source);
  EXPECT_EQ(store.tournament.bracket_source->code, BRACKET_CODE);
  ASSERT_NO_FATAL_FAILURE(play(merge_case.games));
  // A copy taken before the merge, against which the history is compared at the end.
  const std::vector<Game> played = store.tournament.game_history;

  serve_bracket(service, provider, merge_case.polled, false, merge_case.polled_teams);
  const auto [change, merged] = merge(provider);
  const Tournament& tournament = store.tournament;

  EXPECT_EQ(tournament.schedule, merge_case.schedule);
  // With 4 teams at the service the count must be 5. A team added a second time by the merge would
  // make it 6.
  EXPECT_EQ(tournament.teams.size(), static_cast<std::size_t>(merge_case.polled_teams) + 1)
      << "the service's teams and the placeholder, none twice";
  std::vector<std::string> tricodes;
  for (const auto& [id, team] : tournament.teams) tricodes.push_back(team.tricode);
  // Sorting puts equal tricodes next to each other, which is what adjacent_find looks for.
  std::sort(tricodes.begin(), tricodes.end());
  EXPECT_EQ(std::adjacent_find(tricodes.begin(), tricodes.end()), tricodes.end()) << "a tricode of its own each";
  // current_match equals the size of the schedule once no match is left; get_current_match() is
  // not called then.
  const std::string on_air = tournament.current_match < static_cast<long long>(tournament.schedule.size())
                                 ? tournament.get_current_match().id
                                 : "";
  EXPECT_EQ(on_air, merge_case.on_air);
  for (const auto& [id, expected] : merge_case.matches) {
    const Match match = tournament.get_match(id);
    EXPECT_EQ(match.teams, expected.teams) << id;
    EXPECT_EQ(match.scores, expected.scores) << id;
    EXPECT_EQ(match.finished, expected.finished) << id;
  }
  std::map<std::string, std::string> differences;
  for (const BracketDifference& difference : merged.differences) differences[difference.match_id] = difference.text;
  ASSERT_EQ(differences.size(), merge_case.differences.size()) << ::testing::PrintToString(differences);
  for (const auto& [id, piece] : merge_case.differences) {
    // The piece may be a part of the text. An id that was not reported yields an empty text here,
    // so a difference listed for the wrong match fails although the number of differences is
    // right.
    EXPECT_NE(differences[id].find(with_service(piece, name)), std::string::npos) << differences[id];
  }
  EXPECT_EQ(includes(change.stale, StaleViews::labels_now), merge_case.labels_at_once);
  // The operator's games stay in the history, in their order.
  std::vector<Game> kept;
  // The merge may add games for a result played off stream, so the history can be longer than
  // before. Counting the games equal to one of the operator's leaves those out: in the off stream
  // case one game must remain.
  for (const Game& game : tournament.game_history) {
    if (std::find(played.begin(), played.end(), game) != played.end()) kept.push_back(game);
  }
  EXPECT_EQ(kept.size(), played.size());
}

// A second poll of the same news changes nothing and finds the same differences.
TEST_P(BracketMerging, ASecondPollOfTheSameNewsChangesNothing) {
  const auto& [provider, merge_case] = GetParam();
  ASSERT_NO_FATAL_FAILURE(import(provider));
  ASSERT_NO_FATAL_FAILURE(play(merge_case.games));
  serve_bracket(service, provider, merge_case.polled, false, merge_case.polled_teams);
  const BracketMerge first = merge(provider).second;
  // Taken after the first merge, since the second is measured against the state that one left
  // behind.
  const Tournament before = store.tournament.snapshot();
  const auto [change, second] = merge(provider);
  // With no stale view and no change to the tournament, repeated polls cause neither redrawing nor
  // saving.
  EXPECT_EQ(change.stale, StaleViews::none);
  EXPECT_FALSE(change.tournament_changed);
  EXPECT_EQ(store.tournament.schedule, before.schedule);
  EXPECT_EQ(store.tournament.game_history, before.game_history);
  // Differences are found afresh by each merge and not just the first time: a held result of 2-0
  // against 0-2 is reported again.
  EXPECT_EQ(second.differences, first.differences);
}

// Three providers and eight cases make 24 runs of each test. The names join service and case,
// because GoogleTest needs them to be unique.
INSTANTIATE_TEST_SUITE_P(
    Rules, BracketMerging,
    ::testing::Combine(::testing::Values(FakeProvider::challonge, FakeProvider::faceit, FakeProvider::startgg),
                       ::testing::ValuesIn(CASES)),
    [](const ::testing::TestParamInfo<std::tuple<FakeProvider, MergeCase>>& info) {
      return param_name(service_name(std::get<0>(info.param))) + "_" + param_name(std::get<1>(info.param).name);
    });

// The result recorded off stream goes in front of the games of the match on
// air, so the operator's undo still takes back the operator's own last game.
TEST(BracketMergeHistory, UndoAfterAnOffStreamResultTakesBackTheOperatorsGame) {
  FollowedStore store;
  FakeService service;
  serve_bracket(service, FakeProvider::challonge, IMPORTED);
  service.start();
  store.import(FakeProvider::challonge, service);
  const ImportProvider& challonge = provider_of(FakeProvider::challonge);
  const ImportSource source = bracket_source(service, FakeProvider::challonge);
  Match first = store.tournament.get_match("501");
  first.best_of = 3;
  store.service.edit_match("501", first);
  // Match 501 now stands at 1-0 in a best of 3, so it is still on air when the poll arrives.
  store.service.win(0);

  // Match 502 comes back finished at 0-2 while 501 is being played.
  serve_bracket(service, FakeProvider::challonge, {{"501", 0, 1}, {"502", 2, 3, true, 0, 2}, {"503", -1, -1}});
  BracketUpdate update;
  update.view = std::make_shared<BracketView>(challonge.follow(source, nullptr));
  update.service = "Challonge";
  store.service.merge_bracket(update);
  // Undo takes back the last game in the history. Had the games of 502 been added at the end, it
  // would remove one of those and leave 501 at 1-0; with them in front, 501 returns to 0-0 and 502
  // keeps its 0-2.
  store.service.undo();

  const Tournament& tournament = store.tournament;
  EXPECT_EQ(tournament.get_current_match().id, "501");
  EXPECT_EQ(tournament.get_match("501").scores, (std::array<int, 2>{0, 0}));
  EXPECT_TRUE(tournament.get_match("502").finished);
  EXPECT_EQ(tournament.get_match("502").scores, (std::array<int, 2>{0, 2}));
}

}  // namespace
