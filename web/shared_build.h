#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

// One build of a text shared by every caller that asks while it is pending.
// A caller gets a text built wholly after it asked, so it never misses a
// change made before; callers that ask while a build runs share the next one.
// So a burst of identical requests for a large body (forty clients asking for
// "/tournament/status" at once) costs two builds, not forty, and does not take
// the CPU from every other request.
//
// Thread-safe; the lock is a leaf, never held while building. A build that
// throws throws for each caller it serves.
class SharedBuild {
 public:
  using Text = std::shared_ptr<const std::string>;

  Text get(const std::function<std::string()>& build);

 private:
  std::mutex mutex_;
  std::condition_variable finished_one_;
  bool building_ = false;
  std::uint64_t started_ = 0;   // builds started so far
  std::uint64_t finished_ = 0;  // the number of the last build finished
  Text latest_;                 // its text, or
  std::exception_ptr failure_;  // why it failed
};
