#include "providers/faceit_poll_builder.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/tournament.h"

namespace {

// One finished match whose second faction carries `number` and `score` as
// written in the reply; the first faction is an ordinary side 1.
Json bracket_with_faction(const std::string& number, const std::string& score) {
  return Json::parse(R"({"payload": {"matches": [{"id": "m", "status": "finished", "bestOf": 3, "factions": [
      {"number": 1, "score": 2, "entity": {"id": "a", "name": "Alpha"}},
      {"number": )" + number + R"(, "score": )" + score + R"(, "entity": {"id": "b", "name": "Bravo"}}]}]}})");
}

// The service's numbers are checked before any arithmetic: a number far outside
// every range names no side, and a score beyond any series is capped, keeping its sign.
TEST(FaceitPollBuilder, NumbersFromTheServiceAreRangeCheckedBeforeUse) {
  struct Case {
    const char* label;
    std::string number;
    std::string score;
    std::string second_team;
    std::array<int, 2> scores;
  };
  const std::vector<Case> cases{
      {"side 2", "2", "1", "b", {2, 1}},
      {"side 0", "0", "1", PLACEHOLDER_ID, {2, 0}},
      {"side 3", "3", "1", PLACEHOLDER_ID, {2, 0}},
      {"lowest whole number", "-9223372036854775808", "1", PLACEHOLDER_ID, {2, 0}},
      {"highest signed number", "9223372036854775807", "1", PLACEHOLDER_ID, {2, 0}},
      {"highest unsigned number", "18446744073709551615", "1", PLACEHOLDER_ID, {2, 0}},
      {"huge score", "2", "18446744073709551615", "b", {2, 1'000'000}},
      {"huge negative score", "2", "-9223372036854775808", "b", {2, -1'000'000}},
  };
  for (const Case& c : cases) {
    FaceitPollBuilder builder;
    builder.add_bracket(bracket_with_faction(c.number, c.score));
    const FaceitPoll poll = builder.result();
    ASSERT_EQ(poll.matches.size(), 1u) << c.label;
    EXPECT_EQ(poll.matches[0].teams, (std::vector<std::string>{"a", c.second_team})) << c.label;
    EXPECT_EQ(poll.matches[0].scores, c.scores) << c.label;
  }
}

}  // namespace
