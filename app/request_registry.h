#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

// Web commands still being applied. A command route registers its request id as
// it emits its signal; the bracket around the win handlers (from_api) registers
// it again (a no-op) and removes it when the handler ends, whether it succeeded
// or threw, unless the handler asked to keep it pending (keep_pending) for work
// it handed to another thread: then the request ends when that work lets go.
// Reading routes wait, bounded, until nothing is pending. The set has its own
// mutex, a leaf: nobody holds it while waiting for a thread or taking a lock.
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

  // Called inside a bracket (on the GUI thread): the bracket's request stays
  // pending after its handler returns, until the result is released, on any
  // thread. Outside a bracket, nothing to keep: null.
  std::shared_ptr<void> keep_pending();

  // Brackets a handler: the result takes the request id as its argument.
  template <typename Handler>
  auto from_api(Handler handler) {
    return [this, handler = std::move(handler)](const std::string& request_id) {
      bracket_started(request_id);
      struct Finish {
        RequestRegistry* registry;
        const std::string& id;
        ~Finish() { registry->bracket_finished(id); }
      } finish{this, request_id};
      handler();
    };
  }

 private:
  struct Pending {
    int kept = 0;          // keep_pending results not yet released
    bool finished = false;  // its handler or route is done with it
  };
  void bracket_started(const std::string& request_id);
  void bracket_finished(const std::string& request_id);
  struct Kept;  // what keep_pending hands out
  void release(const std::string& request_id);
  // Ends the request if nothing keeps it; the caller holds mutex_. True when the set is now empty.
  bool end_if_free(std::map<std::string, Pending>::iterator entry);

  mutable std::mutex mutex_;
  mutable std::condition_variable all_finished_;
  std::map<std::string, Pending> pending_;
  std::optional<std::string> in_bracket_;  // the request whose handler runs now
};
