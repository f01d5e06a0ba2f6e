#pragma once

#include <atomic>

// Web commands sent to the store's thread and not yet taken up there. A route
// enters before it sends a command and the command leaves when it arrives, so a
// client on a slow machine cannot queue commands without end: past the limit a
// command is refused (503) and nothing is queued.
class CommandBacklog {
 public:
  // Generous for any operator: a burst of taps never comes near it.
  static constexpr int kDefaultLimit = 64;

  explicit CommandBacklog(int limit = kDefaultLimit) : limit_(limit) {}

  // Counts one more waiting command; false (nothing counted) when the limit is reached.
  bool try_enter() {
    int waiting = waiting_.load();
    while (waiting < limit_) {
      if (waiting_.compare_exchange_weak(waiting, waiting + 1)) return true;
    }
    return false;
  }
  void leave() { waiting_.fetch_sub(1); }
  int waiting() const { return waiting_.load(); }

 private:
  const int limit_;
  std::atomic<int> waiting_{0};
};
