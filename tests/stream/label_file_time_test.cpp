/*
 * Checks, on fixed clock values and without touching a file, which modification time
 * label_file_time picks for new content given the time of the content before. The table covers
 * single writes; the last test covers a file dated one second ahead once the clock catches up.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "stream/label_file_time.h"

namespace {

constexpr time_t second = 1'800'000'000;

struct TimeCase {
  std::string description;
  std::optional<time_t> previous;
  std::optional<time_t> set;         // the whole second set, none for the write's own time
  // Set only when the new content must share its second with the previous one, so the file needs
  // dating again from then on.
  std::optional<time_t> again_from;
};
void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.description; }

class LabelFileTimeTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(LabelFileTimeTest, DatesEachNewContentInALaterSecondAtMostOneSecondAhead) {
  const TimeCase& c = GetParam();
  const timespec now{second, 400'000'000};

  const LabelFileTime time = label_file_time(c.previous, now);

  // Has to stop the test on a mismatch: *c.set below is valid only if both hold a value.
  ASSERT_EQ(time.set.has_value(), c.set.has_value());
  if (time.set) {
    EXPECT_EQ(time.set->tv_sec, *c.set);
    EXPECT_EQ(time.set->tv_nsec, 0);
    EXPECT_LE(time.set->tv_sec, now.tv_sec + 1);
  }
  EXPECT_EQ(time.again_from, c.again_from);
}

// Descriptions become test names, so keep them unique and limited to letters, digits and
// underscores. With previous at second + 1, second + 2 would be two ahead, so second + 1 is kept
// and again_from asks for another dating.
INSTANTIATE_TEST_SUITE_P(
    Cases, LabelFileTimeTest,
    ::testing::Values(TimeCase{"new_file", std::nullopt, std::nullopt, std::nullopt},
                      TimeCase{"changed_in_an_earlier_second", second - 1, std::nullopt, std::nullopt},
                      TimeCase{"changed_long_ago", second - 86400, std::nullopt, std::nullopt},
                      TimeCase{"changed_in_this_second", second, second + 1, std::nullopt},
                      TimeCase{"already_one_second_ahead", second + 1, second + 1, second + 1},
                      TimeCase{"far_ahead_of_the_clock", second + 3600, std::nullopt, std::nullopt}),
    [](const auto& info) { return info.param.description; });

// What a re-dating applies once its second has come: a second that differs.
TEST(LabelFileTimeRedating, OnceTheClockReachesTheFilesSecondItMovesOn) {
  const LabelFileTime reached = label_file_time(second + 1, timespec{second + 1, 20'000'000});
  ASSERT_TRUE(reached.set);
  EXPECT_EQ(reached.set->tv_sec, second + 2);
  EXPECT_FALSE(reached.again_from);

  EXPECT_FALSE(label_file_time(second + 1, timespec{second + 2, 0}).set) << "passed: the time of the re-dating";
}

}  // namespace
