#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <utility>

// Web commands still being applied on the GUI thread. A command route registers
// its request id as it emits its signal; the bracket around the win handlers
// (from_api) registers it again (a no-op) and removes it when the handler ends,
// whether it succeeded or threw. Reading routes wait, bounded, until nothing is
// pending. The set has its own mutex; nobody holds it while waiting for a thread.
class RequestRegistry {
 public:
  void request_started(const std::string& request_id);
  void request_finished(const std::string& request_id);
  // True when nothing is pending (there is nothing to wait for).
  bool nothing_pending() const;
  // The design's name for nothing_pending(), kept as it is known; despite the
  // name, true when nothing is pending.
  bool requests_incomplete() const { return nothing_pending(); }
  // Returns as soon as nothing is pending, or after `limit`.
  void wait_for_outstanding_requests(std::chrono::milliseconds limit = std::chrono::seconds(2)) const;

  // Brackets a handler: the result takes the request id as its argument.
  template <typename Handler>
  auto from_api(Handler handler) {
    return [this, handler = std::move(handler)](const std::string& request_id) {
      request_started(request_id);
      struct Finish {
        RequestRegistry* registry;
        const std::string& id;
        ~Finish() { registry->request_finished(id); }
      } finish{this, request_id};
      handler();
    };
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable all_finished_;
  std::set<std::string> pending_;
};
