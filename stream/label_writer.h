#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "base/logger.h"
#include "stream/label_memory.h"
#include "stream/label_pass.h"
#include "stream/label_redating.h"

class Tournament;

struct LabelPassResult {
  std::string failure;  // empty unless the pass failed
  bool stopped = false;  // ended early for a newer state (no failure)
  LabelPassFiles files;  // what the pass wrote, also when it failed or stopped part way
  // Set when a reader held files the pass could not replace (files.held): one
  // WARNING record, and the status bar's text.
  std::string held_notice;
  bool ok() const { return failure.empty(); }
};

// Runs the stream label passes of the process, one at a time. Made once in main
// and handed to whoever writes labels; a test makes its own.
//
// Lock order: the writer lock first, then the store lock (Tournament::lock()).
// A pass takes its copy of the store only once it holds the writer lock, so the
// pass that runs last writes the newest state. Never start a pass while holding
// the store lock. The writer remembers what its passes wrote (LabelMemory,
// guarded by the writer lock); a label waiting for a later date is dated again
// from the writer's re-dating thread, which takes the writer lock and nothing else.
class LabelWriter {
 public:
  // A failed pass is logged through `log`; a writer made without one logs nowhere.
  // `replace`, when given, stands in for the system's replace (tests).
  explicit LabelWriter(Logger log = {}, LabelFileReplace replace = {});
  LabelWriter(const LabelWriter&) = delete;
  LabelWriter& operator=(const LabelWriter&) = delete;

  // One pass: takes the writer lock, copies the store under the store lock, asks
  // `swap_now` for the sides, then writes from the copy with no store lock held.
  // Never throws: a failure ends the pass, is logged as one ERROR record and is
  // returned. With `newer_waiting`, the pass stops early once it turns true (see
  // write_labels), so the newer state's current match goes on air at once.
  // `current_match_written` gets what the pass wrote so far as soon as the
  // current match's files are written (see write_labels); it runs under the
  // writer lock and must return quickly.
  using FilesSoFar = std::function<void(const LabelPassFiles& so_far)>;
  LabelPassResult run_pass(const Tournament& store, const std::function<bool()>& swap_now,
                           const std::atomic<bool>* newer_waiting = nullptr,
                           const FilesSoFar& current_match_written = {});

  // Rewrites countdown.txt alone, at `now_ms`, under the writer lock (an empty
  // schedule writes nothing, as a pass). Never throws, like run_pass.
  LabelPassResult write_countdown(const Tournament& store, long long now_ms);

  // Holds off every pass while the result lives (tests stand in for a running pass).
  std::unique_lock<std::mutex> hold() { return std::unique_lock(lock_); }
  std::unique_lock<std::mutex> try_hold() { return std::unique_lock(lock_, std::try_to_lock); }

 private:
  LabelPassResult guarded(const std::function<LabelPassResult(LabelPassFiles&)>& write);
  void schedule_redating() noexcept;  // under the writer lock
  // A later date waits in the memory also when the writing fails after it.
  struct RedateOnExit {
    LabelWriter& writer;
    ~RedateOnExit() { writer.schedule_redating(); }
  };

  const Logger log_;
  const LabelFileReplace replace_;
  std::mutex lock_;
  LabelMemory memory_;
  LabelRedating redating_;  // last: its thread stops first
};

// Writes every label file of `tournament`, the sides swapped when `swap` holds.
void write_to_stream(const Tournament& tournament, LabelWriter& writer, bool swap = false);
// A pass that asks for the side swap only once it holds the writer lock, so the
// pass that runs last always shows the newest sides.
void write_to_stream(const Tournament& tournament, LabelWriter& writer, const std::function<bool()>& swap_now);
