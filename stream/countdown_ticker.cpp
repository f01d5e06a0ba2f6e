#include "stream/countdown_ticker.h"

#include <chrono>

#include "engine/tournament.h"
#include "stream/label_writer.h"

CountdownTicker::CountdownTicker(LabelWriter& writer, const Tournament& store, Clock clock)
    : writer_(writer), store_(store), clock_(std::move(clock)), thread_([this] { run(); }) {}

CountdownTicker::~CountdownTicker() {
  {
    std::lock_guard guard(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void CountdownTicker::follow() {
  {
    std::lock_guard guard(mutex_);
    changed_ = true;
  }
  wake_.notify_all();
}

void CountdownTicker::set_after_write(AfterWrite after_write) {
  std::lock_guard guard(after_write_mutex_);
  after_write_ = std::move(after_write);
}

std::uint64_t CountdownTicker::writes() const {
  std::lock_guard guard(mutex_);
  return writes_;
}

void CountdownTicker::run() {
  std::unique_lock guard(mutex_);
  // After a change (and at the start) a running countdown is written at once: a
  // slow pass may have written a text whose second is already over.
  bool changed = true;
  while (!stopping_) {
    changed_ = false;
    guard.unlock();
    Countdown countdown;
    {
      auto store = store_.lock();
      countdown = store_.crew.countdown;
    }
    long long now = clock_();
    long long next = countdown.next_change_after(now);
    if (next != 0 && changed) {
      write_now();  // replaces nothing while the text shown is still right
      now = clock_();
      next = countdown.next_change_after(now);
    }
    changed = true;
    guard.lock();
    const auto woken = [this] { return stopping_ || changed_; };
    if (next == 0) {
      wake_.wait(guard, woken);
      continue;
    }
    // A millisecond past the change, so the text read then is the new one.
    if (wake_.wait_for(guard, std::chrono::milliseconds(next - now + 1), woken)) continue;
    changed = false;
    guard.unlock();
    write_now();
    guard.lock();
  }
}

void CountdownTicker::write_now() {
  const LabelPassResult result = writer_.write_countdown(store_, clock_());
  if (result.files.replaced.empty()) return;
  {
    std::lock_guard guard(after_write_mutex_);
    if (after_write_) after_write_(result.files);
  }
  std::lock_guard guard(mutex_);
  ++writes_;
}
