/*
 * Tests a worker that runs submitted jobs on its own thread and lets a fold callback merge a newer
 * job into one still waiting. A gate holds the first job open while more are queued, so which jobs
 * are waiting does not depend on thread timing.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "base/coalescing_worker.h"

namespace {

// Holds the worker inside its first job until released.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool open = false;

  void enter_and_wait() {
    std::unique_lock guard(mutex);
    entered = true;
    changed.notify_all();
    changed.wait(guard, [this] { return open; });
  }
  void wait_until_entered() {
    std::unique_lock guard(mutex);
    // The flag is tested under the mutex, so an entry that happened before this call is not
    // missed.
    changed.wait(guard, [this] { return entered; });
  }
  void release() {
    std::lock_guard guard(mutex);
    open = true;
    changed.notify_all();
  }
};

struct Job {
  std::vector<std::string> names;
  bool folds = true;
};

TEST(CoalescingWorker, JobsHandedOverWhileOneRunsFoldIntoOneAndTheRunningJobSeesThem) {
  Gate gate;
  std::vector<std::vector<std::string>> ran;  // worker thread only until wait_until_idle
  bool newer_seen_by_first = false;
  CoalescingWorker<Job> worker(
      [&](Job& job, const std::atomic<bool>& newer_waiting) {
        if (ran.empty()) {
          gate.enter_and_wait();
          newer_seen_by_first = newer_waiting.load();
        }
        ran.push_back(job.names);
      },
      [](Job& pending, Job& newer) {
        // One unwilling job is enough to refuse, so "c" cannot join "kept apart" ahead of it and
        // gets a run of its own.
        if (!pending.folds || !newer.folds) return false;
        pending.names.insert(pending.names.end(), newer.names.begin(), newer.names.end());
        return true;
      });

  worker.submit(Job{{"first"}});
  gate.wait_until_entered();
  worker.submit(Job{{"a"}});
  worker.submit(Job{{"b"}});
  worker.submit(Job{{"kept apart"}, false});
  worker.submit(Job{{"c"}});
  gate.release();
  worker.wait_until_idle();

  EXPECT_TRUE(newer_seen_by_first) << "a long job can tell that newer work waits";
  const std::vector<std::vector<std::string>> expected = {{"first"}, {"a", "b"}, {"kept apart"}, {"c"}};
  EXPECT_EQ(ran, expected);
  EXPECT_EQ(worker.runs(), 4u);
}

TEST(CoalescingWorker, GoingAwayRunsWhatIsQueued) {
  std::atomic<int> runs{0};
  Gate gate;
  {
    CoalescingWorker<Job> worker(
        [&](Job&, const std::atomic<bool>&) {
          // Only the first job stops at the gate; the two queued behind it run straight through.
          if (runs++ == 0) gate.enter_and_wait();
        },
        [](Job&, Job&) { return false; });
    worker.submit(Job{});
    gate.wait_until_entered();
    worker.submit(Job{});
    worker.submit(Job{});
    // Opened before the block ends, since the destructor waits for the queued jobs and would never
    // finish with the first one held.
    gate.release();
  }
  EXPECT_EQ(runs.load(), 3);
}

}  // namespace
