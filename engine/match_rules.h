#pragma once

#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/match.h"

// A real team set to play itself. The placeholder may play itself: both slots are
// then simply still open.
class SameTeamBothSides : public ZentrelError {
 public:
  SameTeamBothSides() : ZentrelError("A team can't play against itself.") {}
  std::string kind() const override { return "SameTeamBothSides"; }
};

// The placeholder put into a match that is finished or in progress.
class PlaceholderInStartedMatch : public ZentrelError {
 public:
  PlaceholderInStartedMatch()
      : ZentrelError("Can't set a match that's already happened or is in progress to contain a TBD team.") {}
  std::string kind() const override { return "PlaceholderInStartedMatch"; }
};

// Whether a new match between `teams` passes the checks of check_new_match.
bool new_match_allowed(const std::vector<std::string>& teams);
// The checks a match edited by the operator must pass before the store takes it.
// Throws SameTeamBothSides.
void check_new_match(const std::vector<std::string>& teams);
// Throws PlaceholderInStartedMatch (checked first), then SameTeamBothSides.
void check_match_edit(const Match& existing, const std::vector<std::string>& teams);
