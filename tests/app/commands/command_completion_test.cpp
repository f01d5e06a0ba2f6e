/*
 * Exercises the link between a completion, which can be waited on, and its holds: it is done once
 * no hold is left, whichever thread lets go last, and one completion can keep another's hold until
 * it is done itself.
 */
#include "app/commands/command_completion.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(CommandCompletion, ResolvesWhenTheLastHoldGoesOnWhicheverThread) {
  EXPECT_TRUE(CommandCompletion().done()) << "a command with nothing left to do";

  auto [completion, hold] = CommandCompletion::pending();
  // A copied hold counts on its own, so resetting the first still leaves one.
  CommandCompletion::Hold second = hold;
  hold.reset();
  EXPECT_FALSE(completion.wait_for(20ms)) << "one hold is left";
  // Moved into the thread, so no copy stays behind here that would keep the completion open.
  std::thread worker([second = std::move(second)]() mutable {
    std::this_thread::sleep_for(20ms);
    second.reset();
  });
  EXPECT_TRUE(completion.wait_for(10s));
  worker.join();
}

// A command's own completion waits for its change's.
TEST(CommandCompletion, AHoldReleasedWhenDoneWaitsForThatCompletion) {
  auto [change, change_hold] = CommandCompletion::pending();
  auto [command, command_hold] = CommandCompletion::pending();
  change.release_when_done(std::move(command_hold));
  EXPECT_FALSE(command.done());
  change_hold.reset();
  EXPECT_TRUE(command.done());

  auto [late, late_hold] = CommandCompletion::pending();
  change.release_when_done(std::move(late_hold));  // already resolved: dropped at once
  EXPECT_TRUE(late.done());
}

}  // namespace
