#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/commands/command_backlog.h"
#include "app/commands/command_completion.h"
#include "app/commands/countdown_command.h"
#include "base/logger.h"

struct BracketMerge;
struct Change;
struct BracketView;
struct ControlState;
class QObject;
class TournamentService;

// A poll of the tournament's bracket service, to be merged into the tournament.
struct BracketUpdate {
  std::shared_ptr<const BracketView> view;
  std::string service;  // the service's name in texts
  // Told, on the store's thread, what the merge found.
  std::function<void(const BracketMerge&)> merged;
};

// A command sent from another thread, as a value: what to do and the tournament
// generation it was checked against.
struct QueuedCommand {
  enum class Kind { win, undo, swap_sides, refresh_labels, set_pick, veto_step, undo_veto_step, countdown };
  Kind kind = Kind::refresh_labels;
  int side = 0;  // a win's or veto step's side: 0 the current match's first team
  std::uint64_t generation = 0;
  std::string text;  // a pick, a veto step's choice
  CountdownCommand countdown;  // Kind::countdown's
};

// The one queue from other threads (the web controller's) to the thread that
// owns the store: a command is submitted from any thread, applied there through
// the tournament service in the order submitted, and its completion resolves
// once its change has gone through the pipeline.
//
// A command whose tournament generation is no longer `control`'s (New, Open, an
// import or a load came between its check and its turn) is dropped with a
// WARNING naming it; one the service refuses is logged as an ERROR. Either way
// its completion resolves, as it does for a command still queued when the queue
// goes.
class CommandQueue {
 public:
  // `store_context` lives on the thread that owns the store; commands run as its
  // queued calls. At most `limit` commands wait to be taken up there.
  CommandQueue(QObject& store_context, TournamentService& service, const ControlState& control, Logger log,
               int limit = CommandBacklog::kDefaultLimit);
  CommandQueue(const CommandQueue&) = delete;
  CommandQueue& operator=(const CommandQueue&) = delete;

  // Any thread. Nothing, and nothing queued, when too many commands already wait.
  std::optional<CommandCompletion> submit(const QueuedCommand& command);
  // The same for a bracket update checked against `generation`: merged in turn
  // with the commands, never while one of them runs.
  std::optional<CommandCompletion> submit(std::shared_ptr<const BracketUpdate> update, std::uint64_t generation);

  // Commands submitted and not yet taken up on the store's thread.
  int waiting() const { return backlog_.waiting(); }

  // Runs, on the calling (store's) thread, the commands queued onto it so far.
  // The clean end calls it while and after it closes ControlState::commands, so
  // every command let in is applied before the last label pass and recovery copy.
  static void apply_queued();

 private:
  // Queues `run` onto the store's thread, where it is applied unless the
  // tournament generation moved on from `generation`.
  std::optional<CommandCompletion> post(std::uint64_t generation, std::string name,
                                        std::function<Change(TournamentService&)> run);
  void apply(std::uint64_t generation, const std::string& name, const std::function<Change(TournamentService&)>& run,
             CommandCompletion::Hold hold);

  QObject& store_context_;
  TournamentService& service_;
  const ControlState& control_;
  const Logger log_;
  CommandBacklog backlog_;
};
