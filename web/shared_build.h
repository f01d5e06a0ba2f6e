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
// A kept build goes further: its text is served to every later caller until
// forget() says a change made it stale, so a body that changes only with the
// tournament is built once per change. A text whose build began before the
// last forget() is never kept for callers after it.
//
// Thread-safe; the lock is a leaf, never held while building. A build that
// throws throws for each caller it serves, and nothing is kept.
class SharedBuild {
 public:
  using Text = std::shared_ptr<const std::string>;
  enum class Keeping { until_asked_again, until_forgotten };

  explicit SharedBuild(Keeping keeping = Keeping::until_asked_again) : keeping_(keeping) {}

  Text get(const std::function<std::string()>& build);
  // A change made the text stale: the next caller builds it again.
  void forget();

 private:
  const Keeping keeping_;
  std::mutex mutex_;
  std::condition_variable finished_one_;
  bool building_ = false;
  std::uint64_t started_ = 0;   // builds started so far
  std::uint64_t finished_ = 0;  // the number of the last build finished
  Text latest_;                 // its text, or
  std::exception_ptr failure_;  // why it failed
  std::uint64_t forgotten_ = 0;     // forget() calls so far
  std::uint64_t latest_began_ = 0;  // forgotten_ when the last build finished began
};
