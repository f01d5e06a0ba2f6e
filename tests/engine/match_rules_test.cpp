/*
 * Checks which team pairs are accepted when a match is added or edited. The refusals are
 * exceptions, which a helper turns into enum values so that the edit cases can be compared in a
 * table.
 */
#include "engine/match_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tournament.h"

namespace {

enum class Refusal { none, same_team, placeholder_in_started };

struct EditCase {
  const char* name;
  bool started;  // the existing match is in progress
  std::vector<std::string> teams;
  Refusal refusal;
};

// Any other exception passes through and fails the test, so none means that the check returned
// normally.
Refusal refusal_of(const Match& existing, const std::vector<std::string>& teams) {
  try {
    check_match_edit(existing, teams);
  } catch (const PlaceholderInStartedMatch&) {
    return Refusal::placeholder_in_started;
  } catch (const SameTeamBothSides&) {
    return Refusal::same_team;
  }
  return Refusal::none;
}

TEST(MatchRules, EditsAreCheckedForThePlaceholderFirstThenForATeamPlayingItself) {
  // The placeholder may stand on both sides, because that does not count as a team playing itself;
  // once the match has started it is refused, even when only one side holds it.
  const std::vector<EditCase> cases = {
      {"two teams", false, {"a", "b"}, Refusal::none},
      {"a team against itself", false, {"a", "a"}, Refusal::same_team},
      {"the placeholder against itself", false, {PLACEHOLDER_ID, PLACEHOLDER_ID}, Refusal::none},
      {"the placeholder in a match not started", false, {"a", PLACEHOLDER_ID}, Refusal::none},
      {"the placeholder in a started match", true, {PLACEHOLDER_ID, "a"}, Refusal::placeholder_in_started},
      {"both faults: the placeholder wins", true, {PLACEHOLDER_ID, PLACEHOLDER_ID}, Refusal::placeholder_in_started},
      {"a team against itself in a started match", true, {"a", "a"}, Refusal::same_team},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    Match existing;
    existing.in_progress = c.started;
    EXPECT_EQ(refusal_of(existing, c.teams), c.refusal);
  }
  // A finished match counts as started too, even though only finished is set here.
  Match finished;
  finished.finished = true;
  EXPECT_EQ(refusal_of(finished, {"a", PLACEHOLDER_ID}), Refusal::placeholder_in_started);
}

TEST(MatchRules, ANewMatchMayNotSetATeamAgainstItself) {
  EXPECT_THROW(check_new_match({"a", "a"}), SameTeamBothSides);
  EXPECT_NO_THROW(check_new_match({"a", PLACEHOLDER_ID}));
  EXPECT_NO_THROW(check_new_match({PLACEHOLDER_ID, PLACEHOLDER_ID}));
  // The question the window asks before it offers Add gives the same answers.
  EXPECT_FALSE(new_match_allowed({"a", "a"}));
  EXPECT_TRUE(new_match_allowed({"a", "b"}));
  EXPECT_TRUE(new_match_allowed({PLACEHOLDER_ID, PLACEHOLDER_ID}));
}

}  // namespace
