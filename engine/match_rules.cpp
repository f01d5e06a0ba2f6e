/*
 * Checks the team ids of a new or edited match and throws on a forbidden pairing; the edit check
 * adds a placeholder rule and then reuses the new-match check.
 */
#include "engine/match_rules.h"

#include <algorithm>

#include "engine/tournament.h"

bool new_match_allowed(const std::vector<std::string>& teams) {
  // at() throws std::out_of_range when fewer than two ids are given.
  return teams.at(0) != teams.at(1) || teams.at(0) == PLACEHOLDER_ID;
}

void check_new_match(const std::vector<std::string>& teams) {
  if (!new_match_allowed(teams)) throw SameTeamBothSides();
}

void check_match_edit(const Match& existing, const std::vector<std::string>& teams) {
  const bool has_placeholder = std::find(teams.begin(), teams.end(), PLACEHOLDER_ID) != teams.end();
  if ((existing.finished || existing.in_progress) && has_placeholder) throw PlaceholderInStartedMatch();
  check_new_match(teams);
}
