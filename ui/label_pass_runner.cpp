/*
 * Each pass gets a thread and a shared flag that the thread sets as its last act. start() uses the
 * flags to join finished threads before it adds another, while wait_for_all() joins whatever is
 * left, finished or not.
 */
#include "ui/label_pass_runner.h"

#include "app/logger.h"

#include <exception>
#include <string>

LabelPassRunner::~LabelPassRunner() { wait_for_all(); }

void LabelPassRunner::start(std::function<void()> pass) {
  join_ended();
  auto ended = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([pass = std::move(pass), ended] {
    try {
      pass();
    } catch (const std::exception& failure) {
      Logger::main().error(std::string("A stream label pass failed: ") + failure.what());
    } catch (...) {
      Logger::main().error("A stream label pass failed.");
    }
    // After the catch blocks, so a pass that failed also counts as ended and gets joined.
    ended->store(true);
  });
  passes_.push_back({std::move(thread), std::move(ended)});
}

void LabelPassRunner::wait_for_all() {
  for (Pass& pass : passes_) pass.thread.join();
  passes_.clear();
}

int LabelPassRunner::running() const {
  int count = 0;
  for (const Pass& pass : passes_) count += pass.ended->load() ? 0 : 1;
  return count;
}

void LabelPassRunner::join_ended() {
  std::erase_if(passes_, [](Pass& pass) {
    if (!pass.ended->load()) return false;
    pass.thread.join();
    return true;
  });
}
