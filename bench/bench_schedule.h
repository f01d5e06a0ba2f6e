#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/team.h"
#include "engine/tournament.h"

namespace bench {

// `match_count` best-of-3 matches between `match_count / 2` teams (at least two),
// the pairings spread over the teams; no game played.
inline void add_teams_and_matches(Tournament& tournament, int match_count) {
  const int team_count = std::max(2, match_count / 2);
  std::vector<std::string> ids;
  for (int i = 0; i < team_count; ++i) {
    Team team;
    team.id = "team-" + std::to_string(i);
    team.name = "Team " + std::to_string(i);
    team.tricode = "T" + std::to_string(i % 100);
    ids.push_back(tournament.add_team(team));
  }
  for (int i = 0; i < match_count; ++i) {
    Match match("match-" + std::to_string(i));
    match.teams = {ids[i % team_count], ids[(i * 7 + 1) % team_count]};
    match.best_of = 3;
    tournament.add_match(match);
  }
}

}  // namespace bench
