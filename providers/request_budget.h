#pragma once

#include <chrono>
#include <mutex>
#include <string>

class CancelSignal;

// A token bucket: at most `capacity` requests at once, refilled evenly so that
// `capacity` more may go out per `period` on average, as a service's rate
// limit counts them. Thread-safe: an import and a later poll may share one.
class RequestBudget {
 public:
  using Clock = std::chrono::steady_clock;

  RequestBudget(int capacity, std::chrono::milliseconds period);

  // Takes one request's token, waiting until one is free. A cancel signalled
  // while it waits throws RequestCancelled naming `host`.
  void take(CancelSignal* cancel, const std::string& host);

 private:
  void refill(Clock::time_point now);  // caller holds mutex_

  const double capacity_;
  const double per_millisecond_;
  std::mutex mutex_;
  double tokens_;
  Clock::time_point refilled_ = Clock::now();
};
