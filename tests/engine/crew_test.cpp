/*
 * Checks the countdown, its stored form, the caster record and the choice of upcoming matches. The
 * countdown calls take the current time as an argument, so the tests move time by adding
 * milliseconds to kNow and never wait. A running countdown is held by its end moment and a paused
 * one by the time left; starting and pausing convert between the two.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/crew.h"
#include "engine/errors.h"
#include "engine/up_next.h"

namespace {

constexpr long long kNow = 1'800'000'000'000;  // a moment of the wall clock, in ms

TEST(CountdownText, CountsUpToTheWholeSecond) {
  struct Case {
    long long left_ms;
    std::string text;
  };
  // Any started second counts as whole: 1001 ms shows 00:02 and 299'001 ms shows 05:00. Minutes
  // may pass 99, and time below zero shows 00:00.
  const std::vector<Case> cases = {
      {0, "00:00"},      {1, "00:01"},           {999, "00:01"},           {1000, "00:01"},
      {1001, "00:02"},   {59'000, "00:59"},      {60'000, "01:00"},        {300'000, "05:00"},
      {299'001, "05:00"}, {6'000'000, "100:00"}, {-5'000, "00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left_ms);
    Countdown running;
    running.set_end(kNow + c.left_ms, kNow);
    EXPECT_EQ(running.text_at(kNow), c.text);
    Countdown paused;
    paused.set_duration(c.left_ms);
    EXPECT_EQ(paused.text_at(kNow + 123'456), c.text) << "paused, the clock does not matter";
  }
  // A countdown that was never set shows no text, unlike one that has run down to 00:00.
  EXPECT_EQ(Countdown().text_at(kNow), "");
}

TEST(CountdownText, NextChangeIsWhenTheTimeLeftPassesAWholeSecond) {
  Countdown countdown;
  countdown.set_end(kNow + 2500, kNow);
  EXPECT_EQ(countdown.next_change_after(kNow), kNow + 500);         // 00:03 -> 00:02
  EXPECT_EQ(countdown.next_change_after(kNow + 500), kNow + 1500);  // shows 00:02 at exactly 2000 left
  // With 900 ms left the text is 00:01, so the next change is the end itself.
  EXPECT_EQ(countdown.next_change_after(kNow + 1600), kNow + 2500);
  EXPECT_EQ(countdown.next_change_after(kNow + 2500), 0);  // at 00:00 for good
  countdown.pause(kNow);
  // Zero means no change is coming, here because a paused countdown stands still.
  EXPECT_EQ(countdown.next_change_after(kNow), 0);
}

TEST(CountdownCommands, StartPauseNudgeAndClear) {
  Countdown countdown;
  countdown.start(kNow);
  EXPECT_FALSE(countdown.set) << "nothing to start";

  countdown.set_duration(5 * 60'000);
  countdown.start(kNow);
  EXPECT_TRUE(countdown.running);
  EXPECT_EQ(countdown.ends_at_ms, kNow + 5 * 60'000);
  countdown.start(kNow + 10'000);
  EXPECT_EQ(countdown.ends_at_ms, kNow + 5 * 60'000) << "starting it again moves nothing";

  countdown.nudge(60'000, kNow + 10'000);
  // The nudge moves the end to 360 s after kNow; 10 s have passed, which leaves 350 s.
  EXPECT_EQ(countdown.remaining_at(kNow + 10'000), 5 * 60'000 + 50'000);
  countdown.pause(kNow + 70'000);
  EXPECT_FALSE(countdown.running);
  // Pausing at 70 s keeps 360 - 70 = 290 s. From here nudges alter the stored time, whatever the
  // clock says.
  EXPECT_EQ(countdown.remaining_ms, 5 * 60'000 - 10'000);
  countdown.nudge(-60'000, kNow);
  EXPECT_EQ(countdown.remaining_ms, 4 * 60'000 - 10'000);
  countdown.nudge(-10 * 60'000, kNow);
  EXPECT_EQ(countdown.remaining_ms, 0) << "never below zero";

  countdown.set_end(kNow + 30'000, kNow);
  countdown.nudge(-60'000, kNow);
  // Taking 60 s from the 30 s left stops at zero, so no debt is carried into the next nudge.
  EXPECT_EQ(countdown.remaining_at(kNow), 0);
  countdown.nudge(60'000, kNow + 5'000);
  EXPECT_EQ(countdown.ends_at_ms, kNow + 65'000) << "an ended countdown gains the minute from now";

  countdown.clear();
  EXPECT_EQ(countdown, Countdown());
}

TEST(CountdownRecord, RoundTripsAndRefusesWrongTypes) {
  Countdown running;
  running.set_end(kNow + 90'000, kNow);
  Countdown paused;
  paused.set_duration(42'000);
  for (const Countdown& countdown : {running, paused, Countdown()}) {
    EXPECT_EQ(Countdown::from_dict(countdown.to_dict()), countdown);
  }
  // The running form stores only the end moment, not the time left, and the order of its keys is
  // pinned too.
  EXPECT_EQ(running.to_dict().dump(), "{\"running\":true,\"ends_at_ms\":" + std::to_string(kNow + 90'000) + "}");
  EXPECT_THROW(Countdown::from_dict(Json{{"running", "yes"}}), RecordFormatError);
  EXPECT_THROW(Countdown::from_dict(Json{{"running", false}, {"remaining_ms", 1.5}}), RecordFormatError);
  EXPECT_THROW(Countdown::from_dict(Json::array()), RecordFormatError);
}

TEST(CasterRecord, WritesOptionalFieldsOnlyWhenSet) {
  EXPECT_EQ(Caster({"Ada", "", ""}).to_dict().dump(), "{\"name\":\"Ada\"}");
  const Caster full{"Ada", "@ada", "she/her"};
  EXPECT_EQ(Caster::from_dict(full.to_dict()), full);
  EXPECT_THROW(Caster::from_dict(Json{{"name", 3}}), RecordFormatError);
}

TEST(UpNext, TheNextMatchesStillToPlayFromTheMatchInPlayOn) {
  // Positions 0 and 2 are finished. From 1 the list includes the match in play, skips 2 and stops
  // at three entries; from 4 only two remain, and 6 lies past the end, which gives an empty list.
  const std::vector<bool> finished = {true, false, true, false, false, false};
  EXPECT_EQ(up_next_positions(finished, 1, 3), (std::vector<std::size_t>{1, 3, 4}));
  EXPECT_EQ(up_next_positions(finished, 4, 3), (std::vector<std::size_t>{4, 5}));
  EXPECT_EQ(up_next_positions(finished, 6, 3), std::vector<std::size_t>{});
  EXPECT_EQ(up_next_positions({}, 0, 3), std::vector<std::size_t>{});
}

}  // namespace
