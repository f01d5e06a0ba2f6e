#pragma once

#include <chrono>
#include <memory>
#include <utility>

// When a command is done: its change has been through the after-change
// pipeline, the label pass that covers it has written, the recovery file that
// holds it is in place and its observers (live events, window) were told.
//
// The pipeline makes one per change and hands a hold on it to each worker that
// still has work for the change; the completion resolves once the last hold is
// released, on whichever thread that is. Copies share one state; any thread may
// wait. The state's lock is a leaf.
class CommandCompletion {
 public:
  // What a worker keeps while it has work for the change.
  using Hold = std::shared_ptr<void>;

  // Resolved already: a command that changed nothing, or that was not applied.
  CommandCompletion();

  // A completion and its first hold.
  static std::pair<CommandCompletion, Hold> pending();

  bool done() const;
  // True once resolved; false when `limit` passed first.
  bool wait_for(std::chrono::milliseconds limit) const;
  // Keeps `hold` until this completion resolves (drops it at once when it has):
  // another completion that waits for this one.
  void release_when_done(Hold hold) const;

 private:
  struct State;
  struct Resolver;
  explicit CommandCompletion(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};
