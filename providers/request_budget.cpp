/*
 * Limits how often requests may start, as a token bucket shared between threads: it starts full,
 * refills steadily up to its capacity, and each request takes one token or waits.
 */
#include "providers/request_budget.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "providers/cancel_signal.h"
#include "providers/network_error.h"

namespace {

// Short enough that a cancel ends the wait at once for the operator.
constexpr std::chrono::milliseconds kLongestNap{50};

}  // namespace

RequestBudget::RequestBudget(int capacity, std::chrono::milliseconds period)
    : capacity_(capacity),
      per_millisecond_(static_cast<double>(capacity) / static_cast<double>(period.count())),
      tokens_(capacity) {}

void RequestBudget::refill(Clock::time_point now) {
  const double elapsed = std::chrono::duration<double, std::milli>(now - refilled_).count();
  tokens_ = std::min(capacity_, tokens_ + elapsed * per_millisecond_);
  refilled_ = now;
}

void RequestBudget::take(CancelSignal* cancel, const std::string& host) {
  while (true) {
    if (cancel && cancel->cancelled()) throw RequestCancelled(host);
    std::chrono::milliseconds wait;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      refill(Clock::now());
      if (tokens_ >= 1.0) {
        tokens_ -= 1.0;
        return;
      }
      // With capacity 1, a period of 1000 ms and 0.5 tokens left, the wait is 500 ms.
      wait = std::chrono::milliseconds(static_cast<long long>(std::ceil((1.0 - tokens_) / per_millisecond_)));
    }
    // Sleeps with the mutex released, then checks the cancel and the tokens afresh, as another
    // thread may have taken the refilled one.
    std::this_thread::sleep_for(std::clamp(wait, std::chrono::milliseconds(1), kLongestNap));
  }
}
