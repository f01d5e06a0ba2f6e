#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/commands/command_admission.h"

namespace {

// A command let in just before the close waits for its own result, which only
// the closing thread can apply: the close must apply it while it waits, and
// return only once the command has its answer.
TEST(CommandAdmissionTest, CloseAppliesWhatCommandsLetInHandedOverThenTurnsTheRestAway) {
  CommandAdmission admission;
  std::atomic<bool> inside{false};
  std::atomic<int> applied{0};
  std::atomic<bool> answered{false};
  std::thread command([&] {
    const CommandAdmission::Ticket ticket = admission.enter();
    ASSERT_TRUE(ticket);
    inside = true;
    while (applied == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    answered = true;
  });
  while (!inside) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  int applied_after_answer = 0;
  admission.close([&] {
    ++applied;
    if (answered) ++applied_after_answer;
  });
  EXPECT_TRUE(answered) << "close returned while a command was still inside";
  EXPECT_GE(applied_after_answer, 1) << "what the last command handed over is applied after it left";
  EXPECT_TRUE(admission.closed());
  EXPECT_FALSE(admission.enter());
  command.join();
}

TEST(CommandAdmissionTest, OpenUntilClosedAndACloseWithNobodyInsideReturnsAtOnce) {
  CommandAdmission admission;
  EXPECT_FALSE(admission.closed());
  { EXPECT_TRUE(admission.enter()); }
  int applied = 0;
  admission.close([&] { ++applied; });
  EXPECT_EQ(applied, 1);
  EXPECT_FALSE(admission.enter());
}

}  // namespace
