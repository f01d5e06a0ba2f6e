#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/ordered_map.h"
#include "engine/team.h"
#include "providers/replay_plan.h"

// One match as the service shows it now.
struct BracketMatch {
  std::string id;                  // the service's match id, which the import gave the match
  // The id the service gave the match before (start.gg's preview id until its
  // phase starts); empty when none. A tournament imported then knows it by that.
  std::string earlier_id;
  std::vector<std::string> teams;  // two team ids; PLACEHOLDER_ID where the service knows none yet
  int best_of = 0;  // 0: the service names none (the tournament's default)
  // The final result, as an import replays it; none while the match is not over
  // (or its result cannot be replayed game by game).
  std::optional<ReplayPlan> result;
};

// A service's current view of a tournament, what following it compares the open
// tournament against: its matches in bracket order and its teams with their tricodes.
struct BracketView {
  std::vector<BracketMatch> matches;
  OrderedMap<std::string, Team> teams;
};
