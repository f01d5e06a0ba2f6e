#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

// One worker thread that follows changes: callers hand over jobs and return at
// once; the worker runs them in order. A job handed over while an earlier one
// still waits may be folded into it (`merge`), so a burst of changes costs one
// run with the newest state instead of one run each.
//
// While a job runs, `newer_waiting` turns true as soon as another job is handed
// over, so a long job can stop early and let the newer one start.
//
// The lock is a leaf: held only to queue and take jobs, never while a job runs.
// `run` must not throw.
template <typename Job>
class CoalescingWorker {
 public:
  // True when `newer` was folded into `pending` (the queue's last job).
  using Merge = std::function<bool(Job& pending, Job& newer)>;
  using Run = std::function<void(Job& job, const std::atomic<bool>& newer_waiting)>;

  CoalescingWorker(Run run, Merge merge)
      : run_(std::move(run)), merge_(std::move(merge)), worker_([this] { work(); }) {}
  CoalescingWorker(const CoalescingWorker&) = delete;
  CoalescingWorker& operator=(const CoalescingWorker&) = delete;
  // Runs what is queued, then joins.
  ~CoalescingWorker() {
    {
      std::lock_guard guard(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
  }

  void submit(Job job) {
    {
      std::lock_guard guard(mutex_);
      if (pending_.empty() || !merge_(pending_.back(), job)) pending_.push_back(std::move(job));
      newer_waiting_.store(true);
    }
    changed_.notify_all();
  }

  // Returns once every job handed over so far has run.
  void wait_until_idle() {
    std::unique_lock guard(mutex_);
    changed_.wait(guard, [this] { return pending_.empty() && !busy_; });
  }

  // Jobs run so far (folded jobs count once).
  std::uint64_t runs() const {
    std::lock_guard guard(mutex_);
    return runs_;
  }

 private:
  void work() {
    std::unique_lock guard(mutex_);
    while (true) {
      changed_.wait(guard, [this] { return stopping_ || !pending_.empty(); });
      if (pending_.empty()) return;  // stopping, nothing left
      {
        Job job = std::move(pending_.front());
        pending_.pop_front();
        newer_waiting_.store(!pending_.empty());
        busy_ = true;
        guard.unlock();
        run_(job, newer_waiting_);
      }  // the job is gone (what it held released) before the lock is taken again
      guard.lock();
      busy_ = false;
      ++runs_;
      changed_.notify_all();
    }
  }

  const Run run_;
  const Merge merge_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> pending_;
  std::atomic<bool> newer_waiting_{false};
  bool busy_ = false;
  bool stopping_ = false;
  std::uint64_t runs_ = 0;
  std::thread worker_;  // last: starts once the rest is set up
};
