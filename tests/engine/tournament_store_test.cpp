/*
 * Covers the store behind a tournament: its initial values, the team table, the placeholder team,
 * matches with their schedule, and deletion. Matches sit in an ordered map and their order of play
 * in a separate list of ids, with current_match as a position in that list and game_history as the
 * record of games. The tests make one change and then check that these four still agree, or that a
 * failed call left them as they were. The last test pins the map's ordering rules, on which the
 * expected key lists depend.
 */
#include "engine/errors.h"
#include "engine/tournament.h"
#include "engine_test_helpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Returns the ids in the map's own order, so a comparison checks position as well as presence.
std::vector<std::string> keys_of(const OrderedMap<std::string, Team>& teams) {
  std::vector<std::string> keys;
  for (const auto& [id, team] : teams) keys.push_back(id);
  return keys;
}

std::vector<std::string> keys_of(const OrderedMap<std::string, Match>& matches) {
  std::vector<std::string> keys;
  for (const auto& [id, match] : matches) keys.push_back(id);
  return keys;
}

// Keeps the placeholder's id but changes its name, tricode and small logo, so the edited record
// cannot be mistaken for the initial one.
Team placeholder_edit(const std::string& name) {
  Team team = make_team(PLACEHOLDER_ID, name, "NEW");
  team.logo_small = "static/other.png";
  return team;
}

}  // namespace

// ---------------------------------------------------------------------------
// A fresh store.

TEST(StoreInit, StartsEmptyWithDefaultRulesAndPlaceholder) {
  const Tournament t;
  EXPECT_TRUE(t.teams.empty());
  EXPECT_TRUE(t.matches.empty());
  EXPECT_TRUE(t.schedule.empty());
  EXPECT_TRUE(t.game_history.empty());
  EXPECT_EQ(t.current_match, 0);
  EXPECT_EQ(t.default_best_of, 1);
  EXPECT_EQ(t.default_default_best_of, 1);
  EXPECT_EQ(t.get_default_best_of(), 1);
  for (const PointsConfig* points : {&t.pts_config, &t.default_pts_config}) {
    // Copied into a vector so that the order win, tie, loss is compared along with the values.
    std::vector<std::pair<std::string, int>> entries(points->begin(), points->end());
    EXPECT_EQ(entries, (std::vector<std::pair<std::string, int>>{{"win", 1}, {"tie", 0}, {"loss", 0}}));
  }
  EXPECT_EQ(t.placeholder_team.to_dict(true).dump(),
            R"({"id":"666","name":"TBD","tricode":"TBD","points":0,"logo_big":"","logo_small":"static/tbd-team-icon.png"})");
  EXPECT_EQ(t.default_placeholder_team, t.placeholder_team);
  // The two placeholder records start out equal but separate. While this flag is false, an edit of
  // the placeholder leaves the default alone.
  EXPECT_FALSE(t.placeholder_is_default);
  EXPECT_EQ(t.blank_image, "static/empty-graphic.png");
  EXPECT_EQ(t.output_folder, "streamlabels/");
  EXPECT_EQ(t.base_dir, "");
  EXPECT_TRUE(t.mapping.empty());
}

// ---------------------------------------------------------------------------
// Teams.

TEST(StoreTeams, AddTeamGivesAnEmptyIdAFreshUuidV4) {
  Tournament t;
  const std::string first = t.add_team(make_team("", "Alpha"));
  const std::string second = t.add_team(make_team("", "Bravo"));
  ASSERT_EQ(first.size(), 36u);
  // A UUID is written as 36 characters in groups of 8, 4, 4, 4 and 12. Index 14 is 8 + 1 + 4 + 1,
  // the first character of the third group, which holds the version.
  EXPECT_EQ(first[14], '4');
  EXPECT_NE(first, second);
  EXPECT_EQ(t.get_team(first).name, "Alpha");
  EXPECT_EQ(t.get_team(first).id, first);  // key and record id agree
  // An id that is already set is kept and returned unchanged.
  EXPECT_EQ(t.add_team(make_team("given", "Charlie")), "given");
}

TEST(StoreTeams, ReplacingKeepsThePositionAddingGoesToTheEnd) {
  Tournament t;
  t.add_team(make_team("A", "Alpha"));
  t.add_team(make_team("B", "Bravo"));
  t.add_team(make_team("C", "Charlie"));
  // add_team with a stored id replaces the record in its place, and edit_team with an unknown id
  // adds one, so D ends up last and A stays first.
  t.add_team(make_team("A", "Alpha 2"));
  t.edit_team(make_team("B", "Bravo 2"));
  t.edit_team(make_team("D", "Delta"));
  EXPECT_EQ(keys_of(t.get_all_teams()), (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(t.get_team("A").name, "Alpha 2");
  EXPECT_EQ(t.get_team("B").name, "Bravo 2");
}

TEST(StoreTeams, StoredRecordsAreCopiesNotTheCallersObjects) {
  Tournament t;
  Team team = make_team("A", "Alpha");
  t.add_team(team);
  team.name = "changed";
  // Neither the object passed in nor the one handed out is linked to the table; a change counts
  // only after it is stored again.
  Team copy = t.get_team("A");
  copy.name = "changed too";
  EXPECT_EQ(t.get_team("A").name, "Alpha");
}

TEST(StoreTeams, LookupsResolvePlaceholderAndReportTheFirstMissingId) {
  Tournament t;
  t.add_team(make_team("A", "Alpha"));
  EXPECT_EQ(t.get_team(PLACEHOLDER_ID), t.placeholder_team);
  EXPECT_EQ(t.get_placeholder_team(), t.placeholder_team);
  EXPECT_FALSE(t.get_all_teams().contains(PLACEHOLDER_ID));  // no table entry needed

  // The result follows the order of the ids asked for, not the table, so a caller can match teams
  // to sides by index.
  const std::vector<Team> teams = t.get_teams_from_ids({"666", "A"});
  ASSERT_EQ(teams.size(), 2u);
  EXPECT_EQ(teams[0].name, "TBD");
  EXPECT_EQ(teams[1].name, "Alpha");

  try {
    // Both x and y are missing, and the error names x because it comes first in the list.
    t.get_teams_from_ids({"A", "x", "y"});
    FAIL();
  } catch (const ResourceNotFound& error) {
    EXPECT_EQ(error.message(), "Team not found: x");
  }
  // Only add_team gives an empty id a meaning; in a lookup it is simply unknown.
  EXPECT_THROW(t.get_team(""), ResourceNotFound);
}

// ---------------------------------------------------------------------------
// The placeholder team.

TEST(StorePlaceholder, ClearEverythingLeavesOnlyThePlaceholderFirst) {
  Tournament t;
  add_teams_and_matches(t, {make_match("m1", "A", "B", 3)});
  play(t, {0});
  // Stores an empty rule, which differs from the defaults, so a clear that reset the rule would
  // show below.
  t.edit_points(PointsConfig());
  t.set_default_best_of(5);
  t.clear_everything();
  const OrderedMap<std::string, Team> teams = t.get_all_teams();
  // The clear removes the ordinary teams and enters the placeholder into the table, which a fresh
  // store does not have there.
  ASSERT_EQ(keys_of(teams), (std::vector<std::string>{"666"}));
  EXPECT_EQ(teams.at("666"), t.placeholder_team);
  EXPECT_TRUE(t.matches.empty());
  EXPECT_TRUE(t.schedule.empty());
  EXPECT_TRUE(t.game_history.empty());
  EXPECT_EQ(t.current_match, 0);
  EXPECT_TRUE(t.pts_config.empty());  // the points rule stays
  EXPECT_EQ(t.default_best_of, 5);
}

TEST(StorePlaceholder, EditTeam666ReplacesTableEntryAndPlaceholderButNotTheDefault) {
  Tournament t;
  t.clear_everything();
  // Taken before the edit as the value the default must still have afterwards.
  const Team default_before = t.default_placeholder_team;
  t.edit_team(placeholder_edit("Open slot"));
  EXPECT_EQ(t.placeholder_team.name, "Open slot");
  EXPECT_EQ(t.get_all_teams().at("666").name, "Open slot");
  EXPECT_EQ(t.get_team("666").name, "Open slot");
  EXPECT_EQ(t.default_placeholder_team, default_before);
}

TEST(StorePlaceholder, ReplacedPlaceholderAnswersLookupsWhileTableEntryKeepsTheEarlierRecord) {
  Tournament t;
  t.clear_everything();
  // Assigning the field bypasses edit_team, so the table entry is not updated. get_team answers
  // "666" from this field and get_all_teams from the table, which is why the two differ here.
  t.placeholder_team = placeholder_edit("From file");  // what a file load does
  EXPECT_EQ(t.get_team("666").name, "From file");
  EXPECT_EQ(t.get_all_teams().at("666").name, "TBD");
}

TEST(StorePlaceholder, OneRecordUnderTwoNamesEditsTheDefaultToo) {
  // A file without a placeholder makes placeholder_team the default twin itself.
  Tournament t;
  t.clear_everything();
  // The flag says that both fields stand for one record. They are still two objects, so edit_team
  // has to write the change to each.
  t.placeholder_is_default = true;
  t.placeholder_team = t.default_placeholder_team;

  t.edit_team(placeholder_edit("Renamed"));
  EXPECT_EQ(t.placeholder_team.name, "Renamed");
  EXPECT_EQ(t.default_placeholder_team.name, "Renamed");
  EXPECT_EQ(t.default_placeholder_team, t.placeholder_team);
  EXPECT_EQ(t.get_all_teams().at("666").name, "Renamed");

  // Other teams never touch the placeholders.
  t.edit_team(make_team("A", "Alpha"));
  // The flag is still set at this point, so this shows that the extra write depends on the id
  // being edited.
  EXPECT_EQ(t.default_placeholder_team.name, "Renamed");
}

// ---------------------------------------------------------------------------
// Matches and the schedule.

TEST(StoreMatches, LookupsByIdAndPosition) {
  Tournament t;
  // Positions count from 0, so m2 is at 1. One of its teams is the placeholder, which has to
  // resolve although it has no table entry.
  add_teams_and_matches(t, {make_match("m1", "A", "B", 3), make_match("m2", "666", "C", 1)});
  EXPECT_EQ(t.get_schedule(), (std::vector<std::string>{"m1", "m2"}));
  EXPECT_EQ(keys_of(t.get_all_matches()), (std::vector<std::string>{"m1", "m2"}));
  EXPECT_EQ(t.get_match("m1").best_of, 3);
  EXPECT_EQ(t.get_match_id_from_scheduleid(1), "m2");
  EXPECT_EQ(t.get_scheduleid_from_match_id("m2"), 1);
  EXPECT_EQ(t.get_match_from_scheduleid(0).id, "m1");
  EXPECT_EQ(t.get_current_match().id, "m1");
  EXPECT_EQ(t.get_current_match_scheduleid(), 0);

  // The teams come back in the order of the match's sides, so index 0 is side 0.
  const std::vector<Team> teams = t.get_teams_from_scheduleid(1);
  ASSERT_EQ(teams.size(), 2u);
  EXPECT_EQ(teams[0].id, "666");
  EXPECT_EQ(teams[1].id, "C");
  const std::vector<Team> by_id = t.get_teams_from_match_id("m1");
  ASSERT_EQ(by_id.size(), 2u);
  EXPECT_EQ(by_id[0].name, "Alpha");
  EXPECT_EQ(by_id[1].name, "Bravo");
}

TEST(StoreMatches, LookupFailuresCarryTheirMessages) {
  Tournament t;
  // With a single match, 0 is the only valid position, so 1 tests the first one past the end.
  add_teams_and_matches(t, {make_match("m1", "A", "ghost", 1)});
  struct Case {
    std::string label;
    std::function<void()> call;
    std::string kind;
    std::string message;
  };
  // The lambdas hold t by reference and run in the loop below, so t has to outlive the list.
  const std::vector<Case> cases = {
      {"unknown match", [&] { t.get_match("zz"); }, "ResourceNotFound", "Match not found: zz"},
      {"position -1", [&] { t.get_match_id_from_scheduleid(-1); }, "ScheduleError",
       "Schedule error: Schedule entry -1 does not exist."},
      {"position = length", [&] { t.get_match_id_from_scheduleid(1); }, "ScheduleError",
       "Schedule error: Schedule entry 1 does not exist."},
      {"match at -1", [&] { t.get_match_from_scheduleid(-1); }, "ScheduleError",
       "Schedule error: Schedule entry -1 does not exist."},
      {"teams at 5", [&] { t.get_teams_from_scheduleid(5); }, "ScheduleError",
       "Schedule error: Schedule entry 5 does not exist."},
      {"not scheduled", [&] { t.get_scheduleid_from_match_id("zz"); }, "MatchNotInSchedule",
       "Match zz is not in the schedule."},
      {"unknown team in match", [&] { t.get_teams_from_match_id("m1"); }, "ResourceNotFound",
       "Team not found: ghost"},
      {"teams of unknown match", [&] { t.get_teams_from_match_id("zz"); }, "ResourceNotFound",
       "Match not found: zz"},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.label << ": nothing thrown";
    } catch (const ZentrelError& error) {
      EXPECT_EQ(error.kind(), c.kind) << c.label;
      EXPECT_EQ(error.message(), c.message) << c.label;
    }
  }
}

TEST(StoreMatches, CurrentMatchFailsOnceEveryMatchIsDone) {
  Tournament t;
  // In an empty store position 0 is already past the end, the same state as position 1 after the
  // only match is done.
  EXPECT_THROW(t.get_current_match(), ScheduleError);
  add_teams_and_matches(t, {make_match("m1", "A", "B", 1)});
  play(t, {1});
  EXPECT_EQ(t.get_current_match_scheduleid(), 1);
  EXPECT_THROW(t.get_current_match(), ScheduleError);
}

TEST(StoreMatches, AddingAStoredIdAgainRaisesDesyncAndLeavesTheIdTwiceInTheSchedule) {
  Tournament t;
  add_teams_and_matches(t, {make_match("m1", "A", "B", 1), make_match("m2", "C", "D", 1)});
  try {
    // The id is already a key, so the map still has 2 matches while the schedule grows to 3
    // entries.
    t.add_match(make_match("m1", "C", "A", 5));
    FAIL() << "no desync reported";
  } catch (const MatchScheduleDesync& error) {
    EXPECT_EQ(error.message(), "Adding match created a desync between match storage and schedule.");
    // The error carries the schedule and matches as they stand after the add, so the change is not
    // rolled back before it is thrown.
    EXPECT_EQ(error.schedule, t.schedule);
    EXPECT_EQ(error.matches, t.matches);
  }
  EXPECT_EQ(t.schedule, (std::vector<std::string>{"m1", "m2", "m1"}));
  EXPECT_EQ(keys_of(t.matches), (std::vector<std::string>{"m1", "m2"}));
  EXPECT_EQ(t.get_match("m1").best_of, 5);  // replaced in place
  EXPECT_EQ(t.get_scheduleid_from_match_id("m1"), 0);  // first position wins
}

TEST(StoreMatches, EditMatchTakesTeamsAndBestOfOnly) {
  Tournament t;
  add_teams_and_matches(t, {make_match("m1", "A", "B", 3), make_match("m2", "C", "D", 1)});
  // Finishes m1 at 2-0 and moves current_match to 1.
  play(t, {0, 0});
  const std::vector<Game> history = t.game_history;

  // Every field that edit_match must ignore is set to a value unlike the stored one, so copying
  // any of them would show.
  Match edit = make_match("ignored-id", "C", "D", 5);
  edit.scores = {9, 9};
  edit.finished = false;
  edit.winner = 1;
  t.edit_match("m1", edit);

  const Match stored = t.get_match("m1");
  EXPECT_EQ(stored.id, "m1");
  EXPECT_EQ(stored.teams, (std::vector<std::string>{"C", "D"}));
  // A best of 5 needs 3 wins, so 2-0 would not decide it if the result were worked out again. The
  // edit leaves result, history and current_match alone.
  EXPECT_EQ(stored.best_of, 5);
  EXPECT_EQ(describe(stored), "2-0 finished w0");  // a finished match stays finished
  EXPECT_EQ(t.game_history, history);
  EXPECT_EQ(t.current_match, 1);
  EXPECT_THROW(t.edit_match("zz", edit), ResourceNotFound);
}

TEST(StoreMatches, ClearMatchesKeepsTeamsRulesAndDefaultBestOf) {
  Tournament t;
  add_teams_and_matches(t, {make_match("m1", "A", "B", 1)});
  play(t, {0});
  PointsConfig points;
  points.set("win", 3);
  points.set("tie", 1);
  points.set("loss", 0);
  // Sets a rule other than the default one, so the check below tells keeping it from resetting it.
  t.edit_points(points);
  t.set_default_best_of(3);
  t.clear_matches_and_game_history();
  EXPECT_TRUE(t.matches.empty());
  EXPECT_TRUE(t.schedule.empty());
  EXPECT_TRUE(t.game_history.empty());
  EXPECT_EQ(t.current_match, 0);
  EXPECT_EQ(keys_of(t.teams), (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(t.pts_config, points);
  EXPECT_EQ(t.get_default_best_of(), 3);
}

TEST(StoreMatches, EditPointsReplacesTheWholeMap) {
  Tournament t;
  PointsConfig points;
  points.set("win", 3);
  t.edit_points(points);
  EXPECT_EQ(t.pts_config, points);  // "tie" and "loss" are gone, not merged
}

// ---------------------------------------------------------------------------
// Deleting matches and teams: current_match keeps naming the same match.

namespace {

// Schedule A, B, C (best-of 3 each) with A finished 2-0 and B in progress 1-0.
Tournament finished_in_progress_open() {
  Tournament t;
  add_teams_and_matches(t, {make_match("mA", "A", "B", 3), make_match("mB", "C", "D", 3),
                            make_match("mC", "A", "C", 3)});
  // The first two games decide mA at 2-0, and the third falls to mB, so current_match is 1.
  play(t, {0, 0, 0});
  return t;
}

}  // namespace

TEST(StoreDelete, DeleteMatchAdjustsCurrentMatch) {
  struct Case {
    std::string label;
    // Kept as a function so that each case deletes from a freshly built tournament.
    std::function<Tournament()> build;
    std::string deleted;
    long long expected_current;
    std::vector<std::string> expected_schedule;
  };
  const auto all_finished = [] {
    Tournament t;
    add_teams_and_matches(t, {make_match("mA", "A", "B", 1), make_match("mB", "C", "D", 1),
                              make_match("mC", "A", "C", 1)});
    play(t, {0, 1, 0});
    return t;
  };
  const auto first_in_progress = [] {
    Tournament t;
    add_teams_and_matches(t, {make_match("mA", "A", "B", 3), make_match("mB", "C", "D", 3)});
    play(t, {1});
    return t;
  };
  // Deleting before the current position moves it down by one, so mB goes from 1 to 0 and stays
  // current. Deleting at or after it leaves the number alone, and when mB itself goes, mC slides
  // into 1. With all three done the position is 3, past the end, and becomes 2, past the end of
  // the two that remain.
  const std::vector<Case> cases = {
      {"before current", finished_in_progress_open, "mA", 0, {"mB", "mC"}},
      {"the current one", finished_in_progress_open, "mB", 1, {"mA", "mC"}},
      {"after current", finished_in_progress_open, "mC", 1, {"mA", "mB"}},
      {"current at 0", first_in_progress, "mA", 0, {"mB"}},
      {"all done, first", all_finished, "mA", 2, {"mB", "mC"}},
      {"all done, middle", all_finished, "mB", 2, {"mA", "mC"}},
      {"all done, last", all_finished, "mC", 2, {"mA", "mB"}},
  };
  for (const Case& c : cases) {
    Tournament t = c.build();
    t.delete_match(c.deleted);
    EXPECT_EQ(t.current_match, c.expected_current) << c.label;
    EXPECT_EQ(t.schedule, c.expected_schedule) << c.label;
    EXPECT_FALSE(t.matches.contains(c.deleted)) << c.label;
    for (const Game& game : t.game_history) EXPECT_NE(game.match, c.deleted) << c.label;
    // The rule behind the numbers in the table: current_match is the position of the first
    // unfinished match, or the schedule length if there is none.
    EXPECT_EQ(t.current_match, first_unfinished_position(t)) << c.label;
  }
}

TEST(StoreDelete, DeleteMatchRemovesItsGamesAndReplaysNothing) {
  Tournament t = finished_in_progress_open();
  t.delete_match("mB");
  // The history held three games; the one of mB is gone and the two of mA keep their order.
  EXPECT_EQ(history_match_ids(t), (std::vector<std::string>{"mA", "mA"}));
  EXPECT_EQ(describe(t, "mA"), "2-0 finished w0");
  EXPECT_EQ(describe(t, "mC"), "0-0 not started w2");
  // The match that moved into the deleted slot is in play.
  t.game_complete(1);
  EXPECT_EQ(describe(t, "mC"), "0-1 in progress w2");
}

TEST(StoreDelete, DeleteUnscheduledMatchFailsAndChangesNothing) {
  Tournament t = finished_in_progress_open();
  // A copy from before the call, so that a partial change made ahead of the exception would show.
  const Tournament before = t.snapshot();
  EXPECT_THROW(t.delete_match("zz"), MatchNotInSchedule);
  EXPECT_EQ(t.schedule, before.schedule);
  EXPECT_EQ(t.matches, before.matches);
  EXPECT_EQ(t.game_history, before.game_history);
  EXPECT_EQ(t.current_match, before.current_match);
}

TEST(StoreDelete, DeleteTeamDeletesItsMatchesAndTheirGames) {
  // X plays in three matches; the other two keep their scores and states.
  Tournament t;
  // X is added by hand because the helper's teams, as the final key list shows, are A to D.
  t.add_team(make_team("X", "Xray"));
  add_teams_and_matches(t, {make_match("m1", "X", "A", 1), make_match("m2", "A", "B", 3),
                            make_match("m3", "B", "X", 1), make_match("m4", "C", "D", 3),
                            make_match("m5", "X", "C", 3)});
  play(t, {0, 1, 0, 1, 0, 1});
  // m1: 1-0 done; m2: 0-1, 1-1, 1-2 done; m3: 1-0 done; m4: 0-1 in progress.
  ASSERT_EQ(describe(t, "m4"), "0-1 in progress w2");
  ASSERT_EQ(t.current_match, 3);

  t.delete_team("X");
  EXPECT_EQ(t.schedule, (std::vector<std::string>{"m2", "m4"}));
  EXPECT_EQ(keys_of(t.matches), (std::vector<std::string>{"m2", "m4"}));
  EXPECT_EQ(history_match_ids(t), (std::vector<std::string>{"m2", "m2", "m2", "m4"}));
  EXPECT_EQ(describe(t, "m2"), "1-2 finished w1");
  EXPECT_EQ(describe(t, "m4"), "0-1 in progress w2");
  // It was 3, and two of the three deleted matches, m1 and m3, stood before it; m5 came after, so
  // 3 - 2 = 1.
  EXPECT_EQ(t.current_match, 1);  // still m4
  EXPECT_FALSE(t.teams.contains("X"));
  EXPECT_EQ(keys_of(t.teams), (std::vector<std::string>{"A", "B", "C", "D"}));
}

TEST(StoreDelete, DeleteUnknownTeamFailsAndChangesNothing) {
  Tournament t = finished_in_progress_open();
  const Tournament before = t.snapshot();
  // The id is looked up before anything is removed, so the three comparisons below must find the
  // store unchanged.
  try {
    t.delete_team("ghost");
    FAIL();
  } catch (const ResourceNotFound& error) {
    EXPECT_EQ(error.message(), "Team not found: ghost");
  }
  EXPECT_EQ(t.teams, before.teams);
  EXPECT_EQ(t.matches, before.matches);
  EXPECT_EQ(t.schedule, before.schedule);
}

// ---------------------------------------------------------------------------
// Ordered map details the store relies on.

TEST(OrderedMapTest, EraseKeepsOrderAndLookupsOfTheEntriesAfterIt) {
  OrderedMap<std::string, int> map;
  for (const auto& [key, value] : std::vector<std::pair<std::string, int>>{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}}) {
    map.set(key, value);
  }
  // Erasing "b" moves "c" and "d" up one place, so the lookups at the end fail if a stored
  // position was not adjusted. erase returns whether there was an entry to remove.
  EXPECT_TRUE(map.erase("b"));
  EXPECT_FALSE(map.erase("b"));
  // Setting a present key keeps its place, while "b" counts as new after the erase and goes to the
  // end.
  map.set("a", 10);
  map.set("b", 20);
  std::vector<std::pair<std::string, int>> entries(map.begin(), map.end());
  EXPECT_EQ(entries, (std::vector<std::pair<std::string, int>>{{"a", 10}, {"c", 3}, {"d", 4}, {"b", 20}}));
  EXPECT_EQ(map.at("d"), 4);
  EXPECT_EQ(map.at("c"), 3);
  // A missing key gives a null pointer from find, so a caller has to test the result before using
  // it.
  EXPECT_EQ(map.find("zz"), nullptr);
}
