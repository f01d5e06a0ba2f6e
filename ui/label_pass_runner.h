#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

// Runs label passes on threads of their own and keeps track of them, so that
// nobody leaves a pass running against a tournament that is about to go away.
// Only the GUI thread starts and waits; the passes themselves share nothing here.
class LabelPassRunner {
 public:
  LabelPassRunner() = default;
  LabelPassRunner(const LabelPassRunner&) = delete;
  LabelPassRunner& operator=(const LabelPassRunner&) = delete;
  ~LabelPassRunner();  // waits for every pass

  // Starts `pass` on a new thread and returns at once. A failure escaping the pass
  // is logged at ERROR; it never ends the process.
  void start(std::function<void()> pass);
  // Returns once every pass started so far has ended.
  void wait_for_all();
  // Passes started and not yet ended.
  int running() const;

 private:
  struct Pass {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> ended;
  };
  void join_ended();

  std::vector<Pass> passes_;
};
