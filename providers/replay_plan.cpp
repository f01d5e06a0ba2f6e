/*
 * Checks, repairs and records imported results as a sequence of single games. The check plays the
 * plan on a scratch tournament in the order record_replay uses, so both meet the same finish rule.
 */
#include "providers/replay_plan.h"

#include "engine/tournament.h"

bool ReplayPlan::finishes_on_last_game() const {
  if (games[0] + games[1] <= 0) return false;
  // A dry run on a scratch store, so the check follows the engine's own finish rule.
  Tournament scratch;
  Match match("replay-check");
  match.teams = {"first", "second"};
  match.best_of = best_of;
  scratch.add_match(match);
  const int loser_side = 1 - winner_side;
  for (const int side : {loser_side, winner_side}) {
    for (int game = 0; game < games[side]; ++game) {
      // Tested before each game: once the schedule has moved on, a further game would count for
      // another match.
      if (scratch.current_match != 0) return false;
      scratch.game_complete(side);
    }
  }
  return scratch.current_match == 1;
}

// Games {2, 1} that fail the check become a best-of 3 (2 * 2 - 1). Games {1, 2} with side 0 named
// the winner become 1-0 in a best-of 1.
ReplayPlan settled_replay_plan(const ReplayPlan& plan) {
  if (plan.finishes_on_last_game()) return plan;
  ReplayPlan settled = plan;
  if (!plan.winner_named) settled.winner_side = plan.games[1] > plan.games[0] ? 1 : 0;
  const int winner = settled.winner_side;
  if (plan.games[winner] > plan.games[1 - winner]) {
    settled.best_of = 2 * plan.games[winner] - 1;
    return settled;
  }
  settled.best_of = 1;
  settled.games = {0, 0};
  settled.games[winner] = 1;
  return settled;
}

void record_replay(Tournament& tournament, const ReplayPlan& plan) {
  const int loser_side = 1 - plan.winner_side;
  for (int game = 0; game < plan.games[loser_side]; ++game) tournament.game_complete(loser_side);
  for (int game = 0; game < plan.games[plan.winner_side]; ++game) tournament.game_complete(plan.winner_side);
}
