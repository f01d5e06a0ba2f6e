/*
 * Lets callers wait for work spread over several holders. A completion and its holds share one
 * State; when the last hold goes, the Resolver marks it done, wakes wait_for() and drops the holds
 * parked by release_when_done(), so one completion can keep another open.
 */
#include "app/commands/command_completion.h"

#include <condition_variable>
#include <mutex>
#include <vector>

struct CommandCompletion::State {
  std::mutex mutex;
  std::condition_variable resolved;
  bool done = false;
  std::vector<Hold> released_when_done;
};

// Resolves the completion when the last hold goes. What waited for it is
// released outside the lock: it may resolve other completions.
struct CommandCompletion::Resolver {
  explicit Resolver(std::shared_ptr<State> state) : state(std::move(state)) {}
  Resolver(const Resolver&) = delete;
  Resolver& operator=(const Resolver&) = delete;
  ~Resolver() {
    std::vector<Hold> waiting;
    {
      std::lock_guard guard(state->mutex);
      state->done = true;
      waiting.swap(state->released_when_done);
    }
    state->resolved.notify_all();
  }
  // Keeps the state alive until it is resolved, even if no CommandCompletion refers to it any
  // more.
  std::shared_ptr<State> state;
};

// A default completion is already done, so waiting on it returns at once.
CommandCompletion::CommandCompletion() : state_(std::make_shared<State>()) { state_->done = true; }

std::pair<CommandCompletion, CommandCompletion::Hold> CommandCompletion::pending() {
  auto state = std::make_shared<State>();
  Hold hold = std::make_shared<Resolver>(state);
  return {CommandCompletion(std::move(state)), std::move(hold)};
}

bool CommandCompletion::done() const {
  std::lock_guard guard(state_->mutex);
  return state_->done;
}

bool CommandCompletion::wait_for(std::chrono::milliseconds limit) const {
  std::unique_lock guard(state_->mutex);
  return state_->resolved.wait_for(guard, limit, [this] { return state_->done; });
}

void CommandCompletion::release_when_done(Hold hold) const {
  std::lock_guard guard(state_->mutex);
  // When already done, the hold is not parked and goes with the parameter, after the lock is
  // released.
  if (!state_->done) state_->released_when_done.push_back(std::move(hold));
}
