#pragma once

#include <array>
#include <string>

#include "engine/json.h"
#include "engine/match.h"

class Tournament;

// What one entry of get_schedule_readable() shows of its match: the sides'
// names (empty where it has no such side), the scores and how it stands.
struct ReadableMatch {
  std::array<std::string, 2> sides;
  std::array<int, 2> scores{0, 0};
  bool finished = false;
  bool in_progress = false;
  int winner = WINNER_NONE;

  // Under the store lock (or on the GUI thread); fails as get_teams_from_ids does.
  static ReadableMatch of(const Tournament& tournament, const Match& match);
  bool operator==(const ReadableMatch&) const = default;
};

// One entry of get_schedule_readable().
Json readable_schedule_entry(const ReadableMatch& match);
