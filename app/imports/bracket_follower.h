#pragma once

#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "app/imports/background_job.h"
#include "app/imports/bracket_differences.h"
#include "app/imports/follow_status.h"
#include "app/imports/import_provider.h"
#include "base/logger.h"

class ChangePipeline;
class CommandQueue;
class Config;
struct Change;
struct ControlState;
struct InstallSettings;

// Follows the open tournament's bracket service while "Follow <service>" is on:
// polls it on a worker every `interval` (after a failure twice as long each
// time, up to `longest`) and sends each poll to the command queue as one
// bracket update, which the store's thread merges in turn with every other
// command. A failed poll changes nothing. Following starts and stops with the
// pipeline's changes: another tournament, or "Follow <service>" turned off,
// ends the poll under way.
//
// Lives on the thread that owns the store; every member function runs there.
class BracketFollower {
 public:
  struct Timing {
    std::chrono::milliseconds interval{15'000};
    std::chrono::milliseconds longest{120'000};
    HttpTimeouts timeouts;
  };
  using Observer = std::function<void()>;

  BracketFollower(const Tournament& tournament, const Config& config, const InstallSettings& settings,
                  CommandQueue& commands, const ControlState& control, ChangePipeline& pipeline, Logger log,
                  Timing timing);
  ~BracketFollower();
  BracketFollower(const BracketFollower&) = delete;
  BracketFollower& operator=(const BracketFollower&) = delete;

  const FollowStatus& status() const { return status_; }
  const BracketDifferences& differences() const { return differences_; }
  BracketDifferences& differences() { return differences_; }
  // Told whenever the status changes.
  int add_observer(Observer observer);
  void remove_observer(int id);

  // The clean end: no poll from here on.
  void stop();

 private:
  void follow(const Change& change);
  void begin(const ImportProvider& provider, const BracketSource& source);
  void halt();
  void poll();
  void polled(std::shared_ptr<const BracketView> view, std::uint64_t generation);
  void failed(std::exception_ptr failure);
  void merged(const BracketMerge& merge);
  void set_status(FollowStatus status);

  const Tournament& tournament_;
  const Config& config_;
  const InstallSettings& settings_;
  CommandQueue& commands_;
  const ControlState& control_;
  ChangePipeline& pipeline_;
  const Logger log_;
  const Timing timing_;
  int pipeline_observer_ = -1;
  bool stopped_ = false;
  std::optional<ImportProvider> provider_;  // while following
  std::optional<BracketSource> source_;
  std::chrono::milliseconds delay_;
  // Moves on with every begin and halt: what a poll of an earlier round delivers is dropped.
  std::uint64_t round_ = 0;
  FollowStatus status_;
  BracketDifferences differences_;
  std::map<int, Observer> observers_;
  int next_observer_ = 0;
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
  QTimer timer_;
  BackgroundJob job_;  // last: its destructor cancels and waits before the rest goes
};
