#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "label_folder_fixture.h"
#include "stream/label_writer.h"

namespace {

using namespace std::chrono_literals;

class LabelConcurrencyTest : public LabelFolderTest {
 protected:
  void SetUp() override {
    LabelFolderTest::SetUp();
    add_match(add_team("Alpha", "ALP"), add_team("Bravo", "BRV"), 3);
    add_match(add_team("Charlie", "CHA"), add_team("Delta", "DLT"), 3);
  }

  // Starts a refresh pass on its own thread; returns once the thread is about to
  // ask for the writer lock (the lock the test holds).
  std::thread start_refresh(std::atomic<bool>& swapstate) {
    std::atomic<bool> started{false};
    std::thread refresh([&] {
      started = true;
      write_to_stream(tournament, label_writer, [&swapstate] { return swapstate.load(); });
    });
    while (!started) std::this_thread::yield();
    std::this_thread::sleep_for(20ms);  // let it reach the lock
    return refresh;
  }
};

TEST_F(LabelConcurrencyTest, WaitingRefreshesAndAGamePassLeaveTheNewestState) {
  std::atomic<bool> swapstate{false};
  auto running_pass = label_writer.hold();  // a pass is running
  std::thread first = start_refresh(swapstate);
  std::thread second = start_refresh(swapstate);

  // While they wait, the GUI thread records a game and swaps the sides.
  record_games({1});
  swapstate = true;
  running_pass.unlock();
  write_to_stream(tournament, label_writer, swapstate.load());  // the game's own pass
  first.join();
  second.join();

  EXPECT_EQ(label("match-1-scores.txt"), "0\n1\n");
  EXPECT_EQ(label("current-match-blue-name.txt"), "Bravo\n");
  EXPECT_EQ(label("current-match-blue-score.txt"), "1\n");
  EXPECT_TRUE(log_records().empty());
}

TEST_F(LabelConcurrencyTest, SwapIsReadOnlyOnceTheWriterLockIsHeld) {
  std::atomic<bool> lock_was_held{false};
  std::atomic<bool> swapstate{false};
  std::thread refresh;
  {
    auto running_pass = label_writer.hold();
    std::atomic<bool> started{false};
    refresh = std::thread([&] {
      started = true;
      write_to_stream(tournament, label_writer, [&] {
        // Asked from another thread, since the pass's own thread holds the lock.
        lock_was_held = std::async(std::launch::async, [this] {
                          auto probe = label_writer.try_hold();
                          return !probe.owns_lock();
                        }).get();
        return swapstate.load();
      });
    });
    while (!started) std::this_thread::yield();
    std::this_thread::sleep_for(20ms);
    swapstate = true;  // the operator swaps while the pass waits
  }
  refresh.join();
  EXPECT_TRUE(lock_was_held);
  EXPECT_EQ(label("current-match-blue-name.txt"), "Bravo\n");
}

TEST_F(LabelConcurrencyTest, RefreshesWhileTheStoreChangesNeverFailAndEndCurrent) {
  std::atomic<bool> stop{false};
  std::vector<std::thread> refreshes;
  for (int i = 0; i < 2; ++i) {
    refreshes.emplace_back([&] {
      while (!stop) write_to_stream(tournament, label_writer, std::function<bool()>([] { return false; }));
    });
  }
  for (int round = 0; round < 20; ++round) {
    record_games({0, 1, 0, 0});
    for (int game = 0; game < 4; ++game) tournament.undo();
  }
  record_games({0, 1, 0, 0});  // the first match 2 - 1, the second 1 - 0
  stop = true;
  for (std::thread& refresh : refreshes) refresh.join();
  write_to_stream(tournament, label_writer);

  EXPECT_TRUE(log_records().empty());
  EXPECT_EQ(label("schedule-scores.txt"), "2 - 1\n1 - 0\n");
  EXPECT_EQ(label("current-match-teams.txt"), "Charlie vs Delta\n");
}

}  // namespace
