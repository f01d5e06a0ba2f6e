#pragma once

#include <optional>
#include <vector>

#include "engine/json.h"
#include "engine/match.h"
#include "engine/team.h"

class Tournament;

// The records behind the current-match view, copied under the store lock so the
// view's JSON can be built after the lock is released. "/match/current" is the
// route every open page polls; building its JSON while holding the store lock
// made readers queue behind each other and behind the GUI thread.
//
// view() gives exactly Tournament::get_current_match_data_json() (a test holds
// the two together).
struct CurrentMatchCopy {
  std::optional<Match> match;  // none: no match to show
  std::vector<Team> teams;     // its teams, side 0 first

  // Takes the store lock. Throws ResourceNotFound for a team id the store lacks.
  static CurrentMatchCopy take(const Tournament& tournament);
  Json view() const;
};
