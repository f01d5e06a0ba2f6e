/*
 * Carries commands from other threads to the store's thread. Both submit overloads wrap their work
 * in a closure and go through post, which takes a backlog slot, makes a pending completion and
 * queues a call on the store's context object. That call lands in apply, which frees the slot,
 * drops work whose tournament generation has moved on and otherwise runs it on the service. The
 * completion's hold travels with the call, so each way out of apply ends in a release.
 */
#include "app/commands/command_queue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>

#include <exception>
#include <string>
#include <utility>

#include "app/commands/control_state.h"
#include "app/commands/tournament_service.h"

namespace {

std::string name_of(const QueuedCommand& command) {
  switch (command.kind) {
    case QueuedCommand::Kind::win:
      return command.side == 0 ? "team1_win" : "team2_win";
    case QueuedCommand::Kind::undo:
      return "undo";
    case QueuedCommand::Kind::swap_sides:
      return "swap_sides";
    case QueuedCommand::Kind::refresh_labels:
      return "refresh_stream";
    case QueuedCommand::Kind::set_pick:
      return "set_pick";
    case QueuedCommand::Kind::veto_step:
      return "veto_step";
    case QueuedCommand::Kind::undo_veto_step:
      return "undo_veto_step";
    case QueuedCommand::Kind::countdown:
      return command_name(command.countdown);
  }
  return "";
}

Change run(TournamentService& service, const QueuedCommand& command) {
  switch (command.kind) {
    case QueuedCommand::Kind::win:
      return service.win(command.side);
    case QueuedCommand::Kind::undo:
      return service.undo();
    case QueuedCommand::Kind::swap_sides:
      return service.swap_sides();
    case QueuedCommand::Kind::refresh_labels:
      return service.refresh_labels();
    case QueuedCommand::Kind::set_pick:
      return service.set_game_pick(command.text);
    case QueuedCommand::Kind::veto_step:
      return service.veto_step(command.side, command.text);
    case QueuedCommand::Kind::undo_veto_step:
      return service.undo_veto_step();
    case QueuedCommand::Kind::countdown:
      return service.countdown(command.countdown);
  }
  return Change();
}

}  // namespace

CommandQueue::CommandQueue(QObject& store_context, TournamentService& service, const ControlState& control,
                           Logger log, int limit)
    : store_context_(store_context), service_(service), control_(control), log_(std::move(log)), backlog_(limit) {}

std::optional<CommandCompletion> CommandQueue::submit(const QueuedCommand& command) {
  // The command is captured by value, since the caller's object may be gone when the call runs.
  return post(command.generation, std::string("the web command ") + name_of(command),
              [command](TournamentService& service) { return run(service, command); });
}

std::optional<CommandCompletion> CommandQueue::submit(std::shared_ptr<const BracketUpdate> update,
                                                      std::uint64_t generation) {
  // Built before the capture below moves `update` away, as it reads the service's name through it.
  std::string name = "the " + update->service + " update";
  return post(generation, std::move(name),
              [update = std::move(update)](TournamentService& service) { return service.merge_bracket(*update); });
}

std::optional<CommandCompletion> CommandQueue::post(std::uint64_t generation, std::string name,
                                                    std::function<Change(TournamentService&)> run) {
  // The slot is taken before anything is made, so a full backlog leaves no call and no completion
  // behind.
  if (!backlog_.try_enter()) return std::nullopt;
  auto [completion, hold] = CommandCompletion::pending();
  // A call never delivered (the context gone first) drops its hold with it.
  QMetaObject::invokeMethod(
      &store_context_,
      [this, generation, name = std::move(name), run = std::move(run), hold = std::move(hold)]() mutable {
        apply(generation, name, run, std::move(hold));
      },
      Qt::QueuedConnection);
  return completion;
}

// A failure is logged, never thrown into Qt's event loop.
void CommandQueue::apply(std::uint64_t generation, const std::string& name,
                         const std::function<Change(TournamentService&)>& run, CommandCompletion::Hold hold) {
  // Given back before the generation check, so a dropped or failing command frees its slot too.
  backlog_.leave();
  if (control_.tournament_generation.load() != generation) {
    log_.warning("Dropped " + name + ": the tournament it was checked against was replaced.");
    return;
  }
  try {
    // The hold passes to the change's own completion, so the submitter's resolves only after the
    // pipeline's has. If run throws, the hold is released as the exception is handled and apply
    // returns.
    run(service_).done.release_when_done(std::move(hold));
  } catch (const std::exception& failure) {
    std::string text = name;
    // Names start with a lower-case "the": "the web command undo" is logged as "The web command
    // undo failed: ...".
    text[0] = 'T';
    log_.error(text + " failed: " + failure.what());
  }
}

// The null receiver means all objects of the calling thread, so calls queued for other objects run
// here too.
void CommandQueue::apply_queued() {
  // Queued calls arrive as meta-call events; nothing else is delivered here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}
