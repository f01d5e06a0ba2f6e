/*
 * Keeps a flag and one callback under a single mutex, so a cancel reaches the callback whether it
 * comes before or after hook().
 */
#include "providers/cancel_signal.h"

#include <utility>

void CancelSignal::cancel() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (cancelled_) return;
  cancelled_ = true;
  if (on_cancel_) on_cancel_();
}

bool CancelSignal::cancelled() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return cancelled_;
}

void CancelSignal::hook(std::function<void()> on_cancel) {
  std::lock_guard<std::mutex> lock(mutex_);
  on_cancel_ = std::move(on_cancel);
  if (cancelled_ && on_cancel_) on_cancel_();
}

// Waits for a callback that cancel() is running, since that call holds the lock.
void CancelSignal::unhook() {
  std::lock_guard<std::mutex> lock(mutex_);
  on_cancel_ = nullptr;
}
