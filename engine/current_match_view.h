#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "engine/json.h"
#include "engine/match.h"
#include "engine/match_picks_view.h"
#include "engine/team.h"

class Tournament;

// The schedule position shown as "the current match": the match in play, or the
// last one once every match is done. The result may lie outside the schedule
// (an empty schedule, a position out of range); each reader decides what that means.
long long shown_match_position(long long current_match, std::size_t schedule_length);

// The current-match view ("/match/current", the controller page): the shown
// match and its teams, copied under the store lock so the JSON is built after
// the lock is released. "/match/current" is the route every open page polls;
// building its JSON under the store lock made readers queue behind each other
// and behind the GUI thread.
struct CurrentMatchView {
  std::optional<Match> match;  // none: no match to show
  std::vector<Team> teams;     // its teams, side 0 first
  std::optional<MatchPicksView> picks;  // its picks and veto; none when the tournament uses none

  // Takes the store lock. Throws ResourceNotFound for a team id the store lacks.
  static CurrentMatchView take(const Tournament& tournament);
  Json to_json() const;
};
