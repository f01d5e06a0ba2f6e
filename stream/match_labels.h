#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/team.h"

class Tournament;

// One match of the schedule as the label files show it, looked up once per pass:
// its teams in match order with their names and tricodes, and its scores as text.
struct MatchLabels {
  std::string match_id;
  std::vector<Team> teams;
  std::vector<std::string> names;
  std::vector<std::string> tricodes;
  std::array<std::string, 2> scores;
  int best_of = 1;
  bool finished = false;

  // Throws the store's lookup errors (ScheduleError, ResourceNotFound).
  static MatchLabels at_position(const Tournament& tournament, long long position);
};
