/*
 * Compares the copied view of the current match with the store's own JSON as a short schedule is
 * played to its end and the position is then set out of range.
 */
#include <gtest/gtest.h>

#include "engine/errors.h"
#include "engine/tournament.h"
#include "engine/current_match_view.h"

namespace {

// The view copied for "/match/current" must give the store's own JSON, in every
// state of the schedule.
TEST(CurrentMatchView, GivesTheStoresCurrentMatchJson) {
  Tournament tournament;
  const std::string alpha = tournament.add_team(Team{"", "Alpha", "ALP", 3, "big.png", "small.png"});
  const std::string bravo = tournament.add_team(Team{"", "Bravo", "BRV", 0, "", ""});
  const auto add_match = [&](std::vector<std::string> teams, int best_of) {
    Match match;
    match.teams = std::move(teams);
    match.best_of = best_of;
    tournament.add_match(match);
  };
  const auto expect_same = [&](const std::string& state) {
    SCOPED_TRACE(state);
    EXPECT_EQ(CurrentMatchView::take(tournament).to_json(), tournament.get_current_match_data_json());
  };

  expect_same("empty schedule");
  add_match({alpha, bravo}, 3);
  // The placeholder makes the second match cover a side that is not one of the added teams.
  add_match({bravo, PLACEHOLDER_ID}, 1);
  expect_same("first match not started");
  tournament.game_complete(1);
  expect_same("first match in progress");
  // Two wins for side 0 after one for side 1 make it 2-1, which finishes the best-of-3 and moves
  // play to the second match.
  tournament.game_complete(0);
  tournament.game_complete(0);
  expect_same("second match, with the placeholder, in play");
  tournament.game_complete(0);
  expect_same("every match done: the last one is shown");
  // Two matches are scheduled, so only positions 0 and 1 hold one; the field is set directly to
  // get past them.
  tournament.current_match = 7;
  expect_same("a current position past the end");
  tournament.current_match = -1;
  expect_same("a negative current position");
}

TEST(CurrentMatchView, AnUnknownTeamIsResourceNotFound) {
  Tournament tournament;
  Match match;
  match.teams = {"ghost", PLACEHOLDER_ID};
  tournament.add_match(match);
  EXPECT_THROW(CurrentMatchView::take(tournament), ResourceNotFound);
}

}  // namespace
