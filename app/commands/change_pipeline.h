#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/commands/change.h"

class Config;
class LabelPassQueue;
class RecoveryWriter;
class Tournament;

// What follows every change to the tournament, once, in one fixed order:
//  1. publish the commands now allowed and the tournament generation (ControlState),
//  2. ask the label queue for a pass when the labels are stale (at once for
//     `labels_now`, with automatic writing on for `labels`),
//  3. hand the recovery writer a copy when the tournament's data changed,
//  4. notify the observers, in the order they were added.
// It returns the change's completion: resolved once the pass it asked for has
// written and the recovery file holding the change is in place (the observers
// have run by the time it returns).
//
// Runs on the thread that owns the store (the GUI thread in the program), where
// the tournament service calls it. An observer that throws does not keep the
// others from being told; the first failure is thrown again once all have run.
class ChangePipeline {
 public:
  using Observer = std::function<void(const Change&)>;

  // `labels` and `recovery` may be null (tests, benchmarks that need neither).
  ChangePipeline(const Tournament& store, ControlState& control, const Config& config, LabelPassQueue* labels,
                 RecoveryWriter* recovery);

  // Returns what remove_observer() takes; an observer that goes away before the
  // pipeline (a window) removes itself.
  int add_observer(Observer observer);
  void remove_observer(int id);
  CommandCompletion run(const Change& change);

 private:
  void publish(const Change& change);
  void request_labels(const Change& change, const CommandCompletion::Hold& hold);
  void record(const Change& change, const CommandCompletion::Hold& hold);
  void notify(const Change& change);

  const Tournament& store_;
  ControlState& control_;
  const Config& config_;
  LabelPassQueue* labels_;
  RecoveryWriter* recovery_;
  std::vector<std::pair<int, Observer>> observers_;
  int next_observer_ = 0;
};
