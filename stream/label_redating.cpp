#include "stream/label_redating.h"

#include <chrono>

namespace {

// File times follow a coarse clock that may lag the system clock by a tick.
constexpr auto coarse_clock_lag = std::chrono::milliseconds(20);

}  // namespace

LabelRedating::~LabelRedating() {
  {
    std::lock_guard guard(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void LabelRedating::run_at(time_t second) {
  {
    std::lock_guard guard(mutex_);
    if (due_ != 0 && due_ <= second) return;
    due_ = second;
    if (!thread_.joinable()) thread_ = std::thread([this] { work(); });
  }
  changed_.notify_all();
}

void LabelRedating::work() {
  std::unique_lock guard(mutex_);
  while (!stopping_) {
    if (due_ == 0) {
      changed_.wait(guard);
      continue;
    }
    const auto at = std::chrono::system_clock::from_time_t(due_) + coarse_clock_lag;
    if (std::chrono::system_clock::now() < at) {
      changed_.wait_until(guard, at);
      continue;
    }
    due_ = 0;
    guard.unlock();
    time_t next = 0;
    try {
      next = redate_();
    } catch (...) {
      // Left to the next pass, which dates the files it replaces afresh.
    }
    guard.lock();
    if (next != 0 && (due_ == 0 || next < due_)) due_ = next;
  }
}
