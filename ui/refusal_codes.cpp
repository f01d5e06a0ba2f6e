/*
 * Tests the dynamic type of the exception, so a refusal caught as its base class still finds its
 * code for the dialog.
 */
#include "ui/refusal_codes.h"

#include "app/startup/app_errors.h"
#include "engine/match_rules.h"

std::optional<std::string> refusal_code(const std::exception& refusal) {
  if (dynamic_cast<const SameTeamBothSides*>(&refusal)) return "SAME_TEAM_BOTH_SIDES";
  if (dynamic_cast<const PlaceholderInStartedMatch*>(&refusal)) return "CANT_USE_TBD_HERE";
  if (dynamic_cast<const MatchesNotReorderable*>(&refusal)) return "REARRANGE_MIXED_FINISH_STATE";
  return std::nullopt;
}
