#include "stream/label_pass_queue.h"

#include <cstddef>
#include <utility>

#include "stream/label_writer.h"

// Every request waiting for a pass folds into that one pass, and a request that
// arrives while a pass runs cuts that pass short after its current-match files:
// the newest state's current match goes on air first, then its whole pass.
LabelPassQueue::LabelPassQueue(LabelWriter& writer, const Tournament& store, std::function<bool()> swap_now)
    : writer_(writer),
      store_(store),
      swap_now_(std::move(swap_now)),
      worker_([this](Pass&, const std::atomic<bool>& newer_waiting) {
                run_one(newer_waiting);
              },
              [](Pass& pending, Pass& newer) {
                for (auto& kept : newer.waiting) pending.waiting.push_back(std::move(kept));
                return true;
              }) {}

LabelPassQueue::~LabelPassQueue() = default;

void LabelPassQueue::request(std::shared_ptr<void> until_written) {
  Pass pass;
  if (until_written) pass.waiting.push_back(std::move(until_written));
  worker_.submit(std::move(pass));
}

void LabelPassQueue::wait_until_written() { worker_.wait_until_idle(); }

std::uint64_t LabelPassQueue::passes_run() const { return worker_.runs(); }

void LabelPassQueue::set_after_pass(AfterPass after_pass, Report report) {
  std::lock_guard guard(after_pass_mutex_);
  after_pass_ = std::move(after_pass);
  report_ = report;
}

void LabelPassQueue::set_held_notice(HeldNotice held_notice) {
  std::lock_guard guard(after_pass_mutex_);
  held_notice_ = std::move(held_notice);
}

void LabelPassQueue::run_one(const std::atomic<bool>& newer_waiting) {
  AfterPass after_pass;
  HeldNotice held_notice;
  Report report = Report::whole_pass;
  {
    std::lock_guard guard(after_pass_mutex_);
    after_pass = after_pass_;
    held_notice = held_notice_;
    report = report_;
  }
  std::size_t reported = 0;  // leading files of `replaced` already reported
  const auto report_from = [&](const LabelPassFiles& so_far) {
    LabelPassFiles part;
    part.replaced.assign(so_far.replaced.begin() + static_cast<std::ptrdiff_t>(reported), so_far.replaced.end());
    part.pictures = so_far.pictures;
    reported = so_far.replaced.size();
    try {
      after_pass(part);
    } catch (...) {
      // An observer never stops the passes.
    }
  };
  LabelWriter::FilesSoFar current_match_written;
  if (after_pass && report == Report::current_match_first) {
    current_match_written = [&](const LabelPassFiles& so_far) {
      if (!so_far.replaced.empty()) report_from(so_far);
    };
  }
  // A pass cut short still reports the files it replaced.
  const LabelPassResult result =
      writer_.run_pass(store_, swap_now_, &newer_waiting, current_match_written);  // never throws
  if (after_pass && !result.files.replaced.empty()) report_from(result.files);
  if (held_notice && !result.stopped && result.ok()) {
    try {
      held_notice(result.held_notice);
    } catch (...) {
      // As the after-pass callback: never stops the passes.
    }
  }
}
