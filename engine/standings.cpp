/*
 * Computes the standings from the teams' manual points plus the points for each decided match, and
 * looks up the points rule. get_standings makes one row per real team, adds the awards through an
 * id-to-row index, and sorts last, because sorting makes the stored row numbers stale. The nested
 * calls lock again, which the recursive mutex allows.
 */
#include <algorithm>
#include <limits>
#include <unordered_map>

#include "engine/errors.h"
#include "engine/tournament.h"

std::vector<Standing> Tournament::get_standings() const {
  auto guard = lock();
  std::vector<Standing> standings;
  std::unordered_map<std::string, std::size_t> position_of;
  standings.reserve(teams.size());
  position_of.reserve(teams.size());
  for (const auto& [id, team] : teams) {
    // Without a row for the placeholder, a decided match that still names it ends in
    // StandingsError.
    if (id == PLACEHOLDER_ID) continue;
    position_of.emplace(id, standings.size());
    standings.emplace_back(id, team.points);
  }

  const int win = get_points_config("win");
  const int tie = get_points_config("tie");
  const int loss = get_points_config("loss");
  for (const auto& entry : matches) {
    // Named references, not a structured binding: clang 14 (the fuzz build)
    // cannot capture bindings in the lambda below.
    const std::string& match_id = entry.first;
    const Match& match = entry.second;
    // Undecided matches, such as those with WINNER_NONE, give no points.
    if (match.winner != 0 && match.winner != 1 && match.winner != WINNER_TIE) continue;
    auto award = [&](std::size_t side, int points) {
      // A missing team slot is looked up as an empty id instead of reading past the end of teams.
      const std::string team_id = side < match.teams.size() ? match.teams[side] : std::string();
      const auto found = position_of.find(team_id);
      if (found == position_of.end()) throw StandingsError(match_id, team_id);
      int& total = standings[found->second].second;
      // Manual points and the points rule may each be any int (a loaded file).
      total = static_cast<int>(std::clamp(static_cast<long long>(total) + points,
                                          static_cast<long long>(std::numeric_limits<int>::min()),
                                          static_cast<long long>(std::numeric_limits<int>::max())));
    };
    if (match.winner == WINNER_TIE) {
      award(0, tie);
      award(1, tie);
    } else {
      const auto won = static_cast<std::size_t>(match.winner);
      award(won, win);
      // With sides 0 and 1, 1 - won is the other side.
      award(1 - won, loss);
    }
  }

  // The stable sort keeps teams with equal points in the order in which they are stored.
  std::stable_sort(standings.begin(), standings.end(),
                   [](const Standing& a, const Standing& b) { return a.second > b.second; });
  return standings;
}

// Falls back for each result separately; a name found in neither map makes at() throw
// std::out_of_range.
int Tournament::get_points_config(const std::string& result) const {
  auto guard = lock();
  if (const int* points = pts_config.find(result)) return *points;
  return default_pts_config.at(result);
}

PointsConfig Tournament::get_points_config_all() const {
  auto guard = lock();
  // All or nothing here: a custom map of any size but 3 is passed over for the whole default map.
  return pts_config.size() == 3 ? pts_config : default_pts_config;
}
