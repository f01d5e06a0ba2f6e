#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "stream/label_pass.h"

class LabelWriter;
class Tournament;

// Keeps countdown.txt right while the countdown runs: on a thread of its own it
// rewrites that one file each time its text changes (once a second), and only
// that file, so the rest of the label folder is left alone between passes. A
// paused or cleared countdown costs nothing: the thread waits until follow().
//
// Threads: follow() and set_after_write() from any thread. The thread copies
// the countdown under the store lock, releases it, then writes through the
// label writer (writer lock, then store lock: the writer's order).
class CountdownTicker {
 public:
  using Clock = std::function<long long()>;  // milliseconds since the epoch
  CountdownTicker(LabelWriter& writer, const Tournament& store, Clock clock = wall_clock_ms);
  ~CountdownTicker();
  CountdownTicker(const CountdownTicker&) = delete;
  CountdownTicker& operator=(const CountdownTicker&) = delete;

  // The countdown may have changed: read it again.
  void follow();
  // Called on the thread after each write that replaced the file; returns once
  // a call under way has ended.
  using AfterWrite = std::function<void(const LabelPassFiles&)>;
  void set_after_write(AfterWrite after_write);
  // Writes so far that replaced the file, each counted once its callback returned (tests).
  std::uint64_t writes() const;

 private:
  void run();
  void write_now();

  LabelWriter& writer_;
  const Tournament& store_;
  const Clock clock_;
  mutable std::mutex mutex_;  // a leaf: guards the flags below
  std::condition_variable wake_;
  bool stopping_ = false;
  bool changed_ = false;
  std::uint64_t writes_ = 0;
  std::mutex after_write_mutex_;  // a leaf: guards only the callback's slot
  AfterWrite after_write_;
  std::thread thread_;  // last: started once the rest is set
};
