#include "stream/label_pass_queue.h"

#include <utility>

#include "stream/label_writer.h"

LabelPassQueue::LabelPassQueue(LabelWriter& writer, const Tournament& store, std::function<bool()> swap_now)
    : writer_(writer), store_(store), swap_now_(std::move(swap_now)), worker_([this] { work(); }) {}

LabelPassQueue::~LabelPassQueue() {
  {
    std::lock_guard guard(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void LabelPassQueue::request(std::shared_ptr<void> until_written) {
  {
    std::lock_guard guard(mutex_);
    ++requested_;
    if (until_written) waiting_.push_back(std::move(until_written));
  }
  changed_.notify_all();
}

void LabelPassQueue::wait_until_written() {
  std::unique_lock guard(mutex_);
  const std::uint64_t target = requested_;
  changed_.wait(guard, [&] { return written_ >= target; });
}

std::uint64_t LabelPassQueue::passes_run() const {
  std::lock_guard guard(mutex_);
  return passes_;
}

void LabelPassQueue::set_after_pass(AfterPass after_pass) {
  std::lock_guard guard(mutex_);
  after_pass_ = std::move(after_pass);
}

void LabelPassQueue::work() {
  std::unique_lock guard(mutex_);
  while (true) {
    changed_.wait(guard, [this] { return stopping_ || written_ < requested_; });
    if (written_ == requested_) return;  // stopping, nothing left to write
    const std::uint64_t covered = requested_;
    std::vector<std::shared_ptr<void>> released = std::move(waiting_);
    waiting_.clear();
    const AfterPass after_pass = after_pass_;
    guard.unlock();
    const LabelPassResult result = writer_.run_pass(store_, swap_now_);  // never throws
    if (after_pass && !result.files.replaced.empty()) {
      try {
        after_pass(result.files);
      } catch (...) {
        // An observer never stops the passes.
      }
    }
    released.clear();
    guard.lock();
    written_ = covered;
    ++passes_;
    changed_.notify_all();
  }
}
