#pragma once

#include <condition_variable>
#include <mutex>

// Holds a fake service's requests unanswered while closed, for time-out and
// cancel tests. A fake opens it before its server stops, so no handler is
// left waiting.
class RequestGate {
 public:
  void hold(bool closed) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closed_ = closed;
    }
    opened_.notify_all();
  }
  // Returns once the gate is open.
  void pass() {
    std::unique_lock<std::mutex> lock(mutex_);
    opened_.wait(lock, [this] { return !closed_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool closed_ = false;
};
