#include "web/shared_build.h"

SharedBuild::Text SharedBuild::get(const std::function<std::string()>& build) {
  std::unique_lock lock(mutex_);
  if (keeping_ == Keeping::until_forgotten && latest_ && latest_began_ == forgotten_) return latest_;
  // Builds are numbered as they start: the first to start from now on is ours.
  const std::uint64_t ours = started_ + 1;
  while (finished_ < ours) {
    if (building_) {
      finished_one_.wait(lock);
      continue;
    }
    building_ = true;
    const std::uint64_t number = ++started_;
    const std::uint64_t began = forgotten_;
    lock.unlock();
    Text text;
    std::exception_ptr failure;
    try {
      text = std::make_shared<const std::string>(build());
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    building_ = false;
    finished_ = number;
    latest_ = std::move(text);
    failure_ = failure;
    latest_began_ = began;
    finished_one_.notify_all();
  }
  // The last build finished started after we asked: fresh enough.
  if (failure_) std::rethrow_exception(failure_);
  return latest_;
}

void SharedBuild::forget() {
  std::lock_guard lock(mutex_);
  ++forgotten_;
}
