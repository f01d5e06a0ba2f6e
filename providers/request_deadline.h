#pragma once

#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <thread>

class CancelSignal;

// Ends a request that runs past its deadline, wherever it is blocked: connecting,
// in the TLS handshake, or reading headers or body that trickle in. At the
// deadline a watchdog thread shuts down the reading side of the request's
// socket, so the blocked read returns at once and the request fails.
//
// The socket is watched through a duplicate descriptor: its number stays ours
// even when the HTTP library closes its own, so the watchdog can never shut down
// an unrelated socket that got the number meanwhile. Only the reading side is
// shut down, so the library's own closing writes never meet a broken pipe.
// Windows wakes the read by cancelling the socket's pending I/O
// (base/socket_calls.h), which does not last: the watchdog wakes it again every
// 50 ms until the request has ended.
//
// A cancel signal, when given, ends the request the same way at once.
//
// One request at a time: start(), the request, finish(), on the same thread.
class RequestDeadline {
 public:
  RequestDeadline() = default;
  ~RequestDeadline();
  RequestDeadline(const RequestDeadline&) = delete;
  RequestDeadline& operator=(const RequestDeadline&) = delete;

  // Every socket the request opens, handed over as soon as it exists.
  void watch(std::intptr_t socket);

  enum class Outcome { in_time, timed_out, cancelled };

  // `cancel` may be null; it must outlive finish().
  void start(std::chrono::milliseconds limit, CancelSignal* cancel = nullptr);
  // Stops the watchdog; says whether the deadline or a cancel ended the request.
  Outcome finish();

 private:
  void shut_down_reading();  // caller holds mutex_

  std::mutex mutex_;
  std::condition_variable finished_;
  std::intptr_t watched_ = -1;
  bool running_ = false;
  bool expired_ = false;
  bool cancelled_ = false;
  CancelSignal* cancel_ = nullptr;
  std::thread watchdog_;
};
