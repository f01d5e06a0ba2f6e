#pragma once

#include <condition_variable>
#include <ctime>
#include <functional>
#include <mutex>
#include <thread>

// Calls `redate` on a thread of its own once the clock reaches the second asked
// for, so that a label file waiting for a later date gets it even when no pass
// follows. `redate` returns the next second to call it at, 0 for none. The
// thread starts with the first request; while nothing is asked for it sleeps
// without waking. The lock is a leaf: never held while `redate` runs.
class LabelRedating {
 public:
  explicit LabelRedating(std::function<time_t()> redate) : redate_(std::move(redate)) {}
  LabelRedating(const LabelRedating&) = delete;
  LabelRedating& operator=(const LabelRedating&) = delete;
  ~LabelRedating();

  // Asks for a call at `second` (the earlier of it and one already asked for).
  void run_at(time_t second);

 private:
  void work();

  const std::function<time_t()> redate_;
  std::mutex mutex_;
  std::condition_variable changed_;
  time_t due_ = 0;  // 0: nothing asked for
  bool stopping_ = false;
  std::thread thread_;
};
