#pragma once

#include <array>

class Tournament;

// How an imported final result is recorded game by game: the loser's games
// first, then the winner's, on the match in play, whose best-of is `best_of`.
struct ReplayPlan {
  int best_of = 1;
  int winner_side = 0;
  std::array<int, 2> games{0, 0};
  // False when the service named no winner (the winner side is then a default).
  bool winner_named = true;

  // True when recording the games finishes the match exactly on the last one.
  // Otherwise a game would fall to the next match in the schedule.
  bool finishes_on_last_game() const;
};

// The plan itself when it finishes on its last game. Otherwise, for scores that
// contradict the result: the winner is the named one, or without a name the side
// with more games; when that side has more games, the smallest odd best-of its
// score decides, with the same games; else one game for it in a best-of 1.
ReplayPlan settled_replay_plan(const ReplayPlan& plan);

// Records the plan's games with game_complete, the loser's first.
void record_replay(Tournament& tournament, const ReplayPlan& plan);
