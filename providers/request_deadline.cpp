#include "providers/request_deadline.h"

#include <utility>

#include "base/socket_calls.h"
#include "providers/cancel_signal.h"

namespace {

constexpr std::chrono::milliseconds kWakeAgainAfter{50};

}  // namespace

RequestDeadline::~RequestDeadline() {
  finish();
  release_watch(watched_);
}

void RequestDeadline::watch(std::intptr_t socket) {
  std::lock_guard<std::mutex> lock(mutex_);
  release_watch(watched_);
  watched_ = watch_socket(socket);
  // A socket opened after the deadline or a cancel (a slow name lookup) fails at once.
  if (expired_ || cancelled_) shut_down_reading();
}

void RequestDeadline::shut_down_reading() {
  wake_reader(watched_);
}

void RequestDeadline::start(std::chrono::milliseconds limit, CancelSignal* cancel) {
  finish();
  const auto deadline = std::chrono::steady_clock::now() + limit;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = true;
    expired_ = false;
    cancelled_ = false;
  }
  watchdog_ = std::thread([this, deadline] {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!finished_.wait_until(lock, deadline, [this] { return !running_ || cancelled_; })) expired_ = true;
    // Windows wakes only the I/O pending at that moment: a request caught
    // between two reads would block in the next, so the wake is repeated until
    // the request has ended.
    while (running_ && (expired_ || cancelled_)) {
      shut_down_reading();
      finished_.wait_for(lock, kWakeAgainAfter, [this] { return !running_; });
    }
  });
  cancel_ = cancel;
  // Lock order: the signal's lock, then this one.
  if (cancel_) {
    cancel_->hook([this] {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        cancelled_ = true;
      }
      finished_.notify_all();
    });
  }
}

RequestDeadline::Outcome RequestDeadline::finish() {
  // Unhooked before mutex_ is taken, which keeps the lock order given in start().
  if (cancel_) std::exchange(cancel_, nullptr)->unhook();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
  }
  finished_.notify_all();
  // Joined without holding mutex_, since the watchdog needs it to wake and leave.
  if (watchdog_.joinable()) watchdog_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  if (cancelled_) return Outcome::cancelled;
  return expired_ ? Outcome::timed_out : Outcome::in_time;
}
