#include "window_fixture.h"

#include "stream/label_writer.h"

#include <QLabel>
#include <QPushButton>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

using LabelRefresh = WindowTest;

// Holds the label writer's lock on a thread of its own until released, standing in
// for a long pass already under way.
class RunningPass {
 public:
  explicit RunningPass(LabelWriter& label_writer) {
    holder_ = std::thread([this, &label_writer] {
      auto writer = label_writer.hold();
      std::unique_lock state(mutex_);
      held_ = true;
      changed_.notify_all();
      changed_.wait(state, [this] { return released_; });
    });
    std::unique_lock state(mutex_);
    changed_.wait(state, [this] { return held_; });
  }
  ~RunningPass() { release(); }

  void release() {
    {
      std::lock_guard state(mutex_);
      released_ = true;
    }
    changed_.notify_all();
    if (holder_.joinable()) holder_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  bool released_ = false;
  std::thread holder_;
};

}  // namespace

// The refresh is requested while the sides are swapped, waits behind a running
// pass, and meanwhile an undo moves back to the first match, which resets the swap.
// When the refresh finally writes, it must show the sides of that moment.
TEST_F(LabelRefresh, ARefreshWaitingBehindAPassWritesTheSidesOfWhenItRuns) {
  const std::string alpha = add_team("Alpha", "ALP");
  const std::string bravo = add_team("Bravo", "BRA");
  const std::string charlie = add_team("Charlie", "CHA");
  const std::string delta = add_team("Delta", "DEL");
  add_match(alpha, bravo, 1);
  add_match(charlie, delta, 1);
  config_->set_auto_write_to_stream(false);  // the undo itself writes nothing
  Ui& window = open_window();
  window.on_team1win_click();
  window.swap_red_blue();
  ASSERT_EQ(label_file("current-match-blue-name.txt"), "Delta\n");

  {
    RunningPass running(label_writer_);
    form_of(window).refresh_stream_button->click();  // requested while swapped
    window.undo_last_game();                        // back to Alpha vs Bravo, unswapped
    ASSERT_FALSE(window.swapstate());
  }
  window.wait_for_label_passes();

  EXPECT_EQ(label_file("current-match-blue-name.txt"), "Alpha\n");
  EXPECT_EQ(label_file("current-match-red-name.txt"), "Bravo\n");
  EXPECT_EQ(form_of(window).blue_label->text(), "Blue: Alpha");
}

TEST_F(LabelRefresh, ARefreshAfterASwapWritesTheSwappedSides) {
  const std::string alpha = add_team("Alpha", "ALP");
  const std::string bravo = add_team("Bravo", "BRA");
  add_match(alpha, bravo, 1);
  Ui& window = open_window();
  window.swap_red_blue();
  std::filesystem::remove(folder() + "/streamlabels/current-match-blue-name.txt");

  window.force_refresh_stream();

  EXPECT_EQ(label_file("current-match-blue-name.txt"), "Bravo\n");
}
