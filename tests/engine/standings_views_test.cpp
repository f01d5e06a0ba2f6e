/*
 * Checks how a tournament turns its matches, teams and points rule into a standings table, and
 * what the read views print for the schedule and the current match. The tests fill a store, finish
 * games in schedule order and then compare complete results, either as Standing lists or as dumped
 * JSON text. mid_tournament is the shared fixture, with decided, tied, running and unstarted
 * matches at once, and kMidSchedule is the text its schedule must give. A match may name a team
 * that is not stored, so some tests use such ids to pin which reads fail on them and which do not.
 */
#include "engine/errors.h"
#include "engine/tournament.h"
#include "engine_test_helpers.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

// Sets exactly the keys given and nothing else, so a test can build a rule with missing or extra
// keys and see when the defaults step in.
PointsConfig points_of(std::vector<std::pair<std::string, int>> entries) {
  PointsConfig points;
  for (const auto& [key, value] : entries) points.set(key, value);
  return points;
}

// Alpha beats Bravo (bo1), CHA (no name) ties Delta (bo2), Delta beats Bravo
// (bo1), Alpha leads the placeholder 1-0 (bo3, in play), CHA v Alpha not started.
Tournament mid_tournament() {
  Tournament t;
  t.add_team(make_team("A", "Alpha", "ALP"));
  t.add_team(make_team("B", "Bravo", "BRA"));
  // C has only a tricode and D only a name. The expected schedule shows C as CHA, so a view that
  // printed the bare name would leave that side empty.
  t.add_team(make_team("C", "", "CHA"));
  t.add_team(make_team("D", "Delta", ""));
  for (const Match& match : {make_match("M1", "A", "B", 1), make_match("M2", "C", "D", 2),
                             make_match("M3", "B", "D", 1), make_match("M4", "A", "666", 3),
                             make_match("M5", "C", "A", 1)}) {
    t.add_match(match);
  }
  // Each number is the side that takes the next game, and games fall to the matches in the order
  // they were added: 0 gives M1 to A, 1 and 0 make M2 1-1, 1 gives M3 to D, and the last 0 puts A
  // ahead in M4. Inserting a match or changing a best_of shifts every later result.
  play(t, {0, 1, 0, 1, 0});
  return t;
}

// Compared as raw text, so key order and the spacing in "1 - 0" count too. A tie has the winner
// "Tie", while a match without a result has an empty winner. TBD comes from the placeholder
// record, as mid_tournament stores no team under "666".
const char* const kMidSchedule =
    R"([{"teams":"Alpha vs Bravo","scores":"1 - 0","status":"Finished","winner":"Alpha"},)"
    R"({"teams":"CHA vs Delta","scores":"1 - 1","status":"Finished","winner":"Tie"},)"
    R"({"teams":"Bravo vs Delta","scores":"0 - 1","status":"Finished","winner":"Delta"},)"
    R"({"teams":"Alpha vs TBD","scores":"1 - 0","status":"In Progress","winner":""},)"
    R"({"teams":"CHA vs Alpha","scores":"0 - 0","status":"Not Started","winner":""}])";

}  // namespace

// ---------------------------------------------------------------------------
// Standings.

TEST(Standings, ManualPointsOrderAndStableTies) {
  struct Case {
    std::string label;
    std::vector<Team> teams;
    std::vector<Standing> expected;
  };
  // Equal totals must keep the order in which the teams were added. In the level case z, a and m
  // all have 2 and stay z, a, m behind x; sorting by id would give a, m, z.
  const std::vector<Case> cases = {
      {"no teams", {}, {}},
      {"5 then 3", {make_team("x", "X", "", 5), make_team("y", "Y", "", 3)}, {{"x", 5}, {"y", 3}}},
      {"3 then 5", {make_team("x", "X", "", 3), make_team("y", "Y", "", 5)}, {{"y", 5}, {"x", 3}}},
      {"level keeps table order",
       {make_team("z", "Z", "", 2), make_team("x", "X", "", 7), make_team("a", "A", "", 2), make_team("m", "M", "", 2)},
       {{"x", 7}, {"z", 2}, {"a", 2}, {"m", 2}}},
      {"negative manual points", {make_team("x", "X", "", -1), make_team("y", "Y", "", 0)}, {{"y", 0}, {"x", -1}}},
  };
  for (const Case& c : cases) {
    Tournament t;
    for (const Team& team : c.teams) t.add_team(team);
    EXPECT_EQ(t.get_standings(), c.expected) << c.label;
  }
}

TEST(Standings, PlaceholderEntryIsSkippedWhereverItStands) {
  Tournament t;
  t.clear_everything();  // "666" first
  t.add_team(make_team("A", "Alpha", "", 1));
  t.add_team(make_team("B", "Bravo", "", 2));
  EXPECT_EQ(t.get_standings(), (std::vector<Standing>{{"B", 2}, {"A", 1}}));

  Tournament last;  // "666" saved from the settings panel before any clear
  last.add_team(make_team("A", "Alpha", "", 1));
  last.add_team(make_team("B", "Bravo", "", 2));
  // Editing an id that is not yet in the table appends it, so here the entry stands last. Its 9
  // points would put it on top if the standings counted it.
  last.edit_team(make_team(PLACEHOLDER_ID, "TBD", "TBD", 9));
  EXPECT_EQ(last.get_standings(), (std::vector<Standing>{{"B", 2}, {"A", 1}}));
}

TEST(Standings, DefaultRuleCountsOnlyDecidedMatchesWins) {
  const Tournament t = mid_tournament();
  // A won M1; D won M3 and tied M2; M4 (in progress) counts nothing.
  EXPECT_EQ(t.get_standings(), (std::vector<Standing>{{"A", 1}, {"D", 1}, {"B", 0}, {"C", 0}}));

  Tournament series;
  add_teams_and_matches(series, {make_match("M1", "A", "B", 3), make_match("M2", "C", "D", 2)});
  play(series, {1, 0, 1, 0, 1});  // B wins 2-1, C and D tie 1-1
  EXPECT_EQ(series.get_standings(), (std::vector<Standing>{{"B", 1}, {"A", 0}, {"C", 0}, {"D", 0}}));
}

TEST(Standings, PointsRuleAppliesWinTieAndLossOnTopOfManualPoints) {
  Tournament t = mid_tournament();
  t.edit_points(points_of({{"win", 3}, {"tie", 1}, {"loss", -1}}));
  // get_team hands out a copy, so the manual points take effect only once the record goes back
  // through edit_team.
  Team bravo = t.get_team("B");
  bravo.points = 10;
  t.edit_team(bravo);
  // B: 10 - 1 (M1) - 1 (M3); D: 1 (M2) + 3 (M3); A: 3; C: 1.
  EXPECT_EQ(t.get_standings(), (std::vector<Standing>{{"B", 8}, {"D", 4}, {"A", 3}, {"C", 1}}));
}

// Manual points and the points rule come from files as any int: a total stops
// at the edge of int instead of wrapping to the other end of the table.
TEST(Standings, TotalsStopAtTheEdgesOfInt) {
  const int top = std::numeric_limits<int>::max();
  const int bottom = std::numeric_limits<int>::min();
  Tournament t;
  t.add_team(make_team("A", "Alpha", "ALP", top - 1));
  t.add_team(make_team("B", "Bravo", "BRA", bottom + 1));
  t.add_match(make_match("M1", "A", "B", 1));
  t.add_match(make_match("M2", "A", "B", 1));
  t.edit_points(points_of({{"win", top}, {"tie", 0}, {"loss", bottom}}));
  // A goes from top - 1 to top with the first win and must stay there after the second. B goes
  // from bottom + 1 to bottom in the same way. Plain int addition would overflow, which is
  // undefined behaviour in C++.
  play(t, {0, 0});
  EXPECT_EQ(t.get_standings(), (std::vector<Standing>{{"A", top}, {"B", bottom}}));
}

TEST(Standings, OnlyWinSetTakesTieAndLossFromTheDefaults) {
  Tournament t = mid_tournament();
  t.edit_points(points_of({{"win", 3}}));
  EXPECT_EQ(t.get_points_config("win"), 3);
  EXPECT_EQ(t.get_points_config("tie"), 0);
  EXPECT_EQ(t.get_points_config("loss"), 0);
  // The getter for the whole map does not merge key by key. With one entry set it returns the
  // defaults, showing win as 1, while get_points_config and the standings use 3.
  EXPECT_EQ(t.get_points_config_all(), t.default_pts_config);
  EXPECT_EQ(t.get_standings(), (std::vector<Standing>{{"A", 3}, {"D", 3}, {"B", 0}, {"C", 0}}));

  // This second edit also drops the earlier "win" of 3, so win is back at the default 1.
  t.edit_points(points_of({{"tie", 2}}));  // each key falls back on its own
  EXPECT_EQ(t.get_points_config("win"), 1);
  EXPECT_EQ(t.get_points_config("tie"), 2);
}

TEST(Standings, PointsMapOfThreeEntriesIsShownWhateverItsNames) {
  Tournament t;
  const PointsConfig odd = points_of({{"a", 1}, {"b", 2}, {"c", 3}});
  t.edit_points(odd);
  EXPECT_EQ(t.get_points_config_all(), odd);
  EXPECT_EQ(t.get_points_config("win"), 1);  // from the defaults
  // Four entries are not three, so the defaults come back and "bonus" is not shown, although win,
  // tie and loss are all present.
  t.edit_points(points_of({{"win", 1}, {"tie", 0}, {"loss", 0}, {"bonus", 5}}));
  EXPECT_EQ(t.get_points_config_all(), t.default_pts_config);
}

TEST(Standings, TeamOnBothSidesGetsWinAndLoss) {
  Tournament t;
  t.add_team(make_team("A", "Alpha"));
  t.add_match(make_match("M", "A", "A", 1));
  t.edit_points(points_of({{"win", 3}, {"tie", 1}, {"loss", -1}}));
  // One game decides the match for side 0, and A is on both sides: 3 for the win and -1 for the
  // loss make 2.
  t.game_complete(0);
  EXPECT_EQ(t.get_standings(), (std::vector<Standing>{{"A", 2}}));
}

TEST(Standings, DecidedMatchOfATeamWithoutStandingFails) {
  struct Case {
    std::string label;
    std::string team;
    int best_of;
    std::vector<int> sides;
  };
  for (const Case& c : std::vector<Case>{{"placeholder wins", "666", 1, {1}},
                                         {"placeholder loses", "666", 1, {0}},
                                         {"unknown team ties", "ghost", 2, {0, 1}}}) {
    Tournament t;
    add_teams_and_matches(t, {make_match("M1", "A", "B", 1), make_match("Mx", "C", c.team, c.best_of)});
    // Finishes M1 so that Mx is the match in play when the sides of the case are applied.
    play(t, {0});
    for (int side : c.sides) t.game_complete(side);
    // Caught by hand because the message must name both the match and the team. ADD_FAILURE does
    // not leave the test, so the remaining cases still run.
    try {
      t.get_standings();
      ADD_FAILURE() << c.label << ": standings returned";
    } catch (const StandingsError& error) {
      EXPECT_NE(error.message().find("Mx"), std::string::npos) << c.label << ": " << error.message();
      EXPECT_NE(error.message().find(c.team), std::string::npos) << c.label << ": " << error.message();
    }
    // The readable schedule alone throws ResourceNotFound for an id like "ghost", so
    // StandingsError can come out here only if the standings fail first.
    EXPECT_THROW(t.get_schedule_standings_json(), StandingsError) << c.label;
  }
}

TEST(Standings, UndecidedMatchesOfUnknownTeamsAreHarmless) {
  Tournament t;
  add_teams_and_matches(t, {make_match("M1", "A", "666", 3), make_match("M2", "ghost", "B", 1)});
  // Brings M1 to 1-0 in a best of 3, which decides nothing. The same ids would make the standings
  // throw once their match was finished.
  t.game_complete(0);
  EXPECT_EQ(t.get_standings(), (std::vector<Standing>{{"A", 0}, {"B", 0}, {"C", 0}, {"D", 0}}));
}

// ---------------------------------------------------------------------------
// Read views.

TEST(Views, ReadableScheduleShowsNamesScoresStatusAndWinner) {
  EXPECT_EQ(mid_tournament().get_schedule_readable().dump(), kMidSchedule);
  EXPECT_EQ(Tournament().get_schedule_readable().dump(), "[]");
}

TEST(Views, ScheduleAndStandingsViewHasScheduleFirst) {
  EXPECT_EQ(mid_tournament().get_schedule_standings_json().dump(),
            std::string(R"({"schedule":)") + kMidSchedule +
                R"(,"standings":[{"team":"Alpha","points":1},{"team":"Delta","points":1},)"
                R"({"team":"Bravo","points":0},{"team":"CHA","points":0}]})");
  EXPECT_EQ(Tournament().get_schedule_standings_json().dump(), R"({"schedule":[],"standings":[]})");
}

TEST(Views, CurrentMatchViewShowsStateFormsOfTheMatchInPlay) {
  Tournament t = mid_tournament();
  // Here winner is a number: 0 or 1 for a side, 2 for no winner yet. Alpha's points are the manual
  // ones from its record, so they read 0 although the standings give it 1.
  EXPECT_EQ(t.get_current_match_data_json().dump(),
            R"({"match":{"id":"M4","teams":["A","666"],"scores":[1,0],"best_of":3,"finished":false,)"
            R"("in_progress":true,"winner":2},"teams":[)"
            R"({"id":"A","name":"Alpha","tricode":"ALP","points":0,"logo_big":"","logo_small":""},)"
            R"({"id":"666","name":"TBD","tricode":"TBD","points":0,"logo_big":"",)"
            R"("logo_small":"static/tbd-team-icon.png"}]})");
}

TEST(Views, CurrentMatchViewAfterTheLastMatchShowsIt) {
  Tournament t;
  add_teams_and_matches(t, {make_match("M1", "A", "B", 1), make_match("M2", "D", "C", 1)});
  play(t, {0, 1});
  // One past the last position is the normal state when every match is done. The view then falls
  // back to the last match instead of showing nothing.
  ASSERT_EQ(t.current_match, 2);
  EXPECT_EQ(t.get_current_match_data_json().dump(),
            R"({"match":{"id":"M2","teams":["D","C"],"scores":[0,1],"best_of":1,"finished":true,)"
            R"("in_progress":false,"winner":1},"teams":[)"
            R"({"id":"D","name":"Delta","tricode":"DEL","points":0,"logo_big":"","logo_small":""},)"
            R"({"id":"C","name":"Charlie","tricode":"CHA","points":0,"logo_big":"","logo_small":""}]})");
}

TEST(Views, CurrentMatchViewIsEmptyWithoutAMatchToShow) {
  Tournament empty;
  EXPECT_EQ(empty.get_current_match_data_json().dump(), R"({"match":{},"teams":[]})");

  Tournament beyond;  // current_match past the end (a hand-edited file)
  add_teams_and_matches(beyond, {make_match("M1", "A", "B", 1)});
  // The fallback to the last match holds only for a position equal to the schedule length. With
  // one match, 5 is further out and gives the empty view, as does -1.
  beyond.current_match = 5;
  EXPECT_EQ(beyond.get_current_match_data_json().dump(), R"({"match":{},"teams":[]})");
  beyond.current_match = -1;
  EXPECT_EQ(beyond.get_current_match_data_json().dump(), R"({"match":{},"teams":[]})");
}

TEST(Views, UnknownTeamIdsFailWithResourceNotFound) {
  Tournament t;
  add_teams_and_matches(t, {make_match("M1", "A", "ghost", 1)});
  try {
    t.get_current_match_data_json();
    FAIL();
  } catch (const ResourceNotFound& error) {
    EXPECT_EQ(error.message(), "Team not found: ghost");
  }
  EXPECT_THROW(t.get_schedule_readable(), ResourceNotFound);
  // The match has not started, so the standings have no complaint about "ghost"; the failure comes
  // from looking up its name for the schedule.
  EXPECT_THROW(t.get_schedule_standings_json(), ResourceNotFound);
}

TEST(Views, ReadingChangesNothing) {
  const Tournament t = mid_tournament();
  // Comparing teams as well as matches would show standings points that had been written back into
  // the manual points.
  const Tournament before = t.snapshot();
  t.get_standings();
  t.get_schedule_standings_json();
  t.get_current_match_data_json();
  EXPECT_EQ(t.matches, before.matches);
  EXPECT_EQ(t.teams, before.teams);
  EXPECT_EQ(t.game_history, before.game_history);
  EXPECT_EQ(t.current_match, before.current_match);
}
