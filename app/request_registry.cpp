/*
 * Tracks pending request ids in a set under a mutex; removing the last one wakes the readers
 * waiting for it, who otherwise go on when their limit runs out.
 */
#include "app/request_registry.h"

void RequestRegistry::request_started(const std::string& request_id) {
  std::lock_guard guard(mutex_);
  pending_.insert(request_id);
}

void RequestRegistry::request_finished(const std::string& request_id) {
  {
    std::lock_guard guard(mutex_);
    pending_.erase(request_id);
    if (!pending_.empty()) return;
  }
  // Notified after the lock is released, so woken waiters can take the mutex at once.
  all_finished_.notify_all();
}

bool RequestRegistry::nothing_pending() const {
  std::lock_guard guard(mutex_);
  return pending_.empty();
}

void RequestRegistry::wait_for_outstanding_requests(std::chrono::milliseconds limit) const {
  std::unique_lock guard(mutex_);
  all_finished_.wait_for(guard, limit, [this] { return pending_.empty(); });
}
