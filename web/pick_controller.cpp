/*
 * Takes picks and veto steps from web requests and queues them as commands. The handlers only fill
 * in a command; check_and_submit first tries it on a snapshot of the tournament, so a refusal
 * comes before anything is queued. Blue and red are the screen's sides and are turned into match
 * sides before the command is made.
 */
#include "web/pick_controller.h"

#include "app/commands/command_queue.h"
#include "app/commands/control_state.h"
#include "engine/pick_refused.h"
#include "engine/tournament.h"
#include "web/command_submit.h"
#include "web/route_table.h"

namespace {

std::string name_in(const WebRequest& request) { return query_value(request.target, "name").value_or(""); }

// As the service does it, on the copy: the match in play, or a refusal.
std::string match_in_play(const Tournament& copy) {
  // A negative position must be caught before the cast below, which would make it a huge index.
  if (copy.current_match < 0 || copy.current_match >= static_cast<long long>(copy.schedule.size())) {
    throw PickRefused("No match is in play.");
  }
  return copy.schedule[static_cast<std::size_t>(copy.current_match)];
}

}  // namespace

PickController::PickController(const Tournament& tournament, const ControlState& control, CommandQueue& commands)
    : tournament_(tournament), control_(control), commands_(commands) {}

void PickController::add_routes(RouteTable& table) const {
  const auto command = [&](const char* path, auto handler) {
    table.add({path, false, "", RouteKind::Command, route_to(this, handler)});
  };
  command("/pick", &PickController::web_pick);
  command("/veto/blue", &PickController::web_veto_blue);
  command("/veto/red", &PickController::web_veto_red);
  command("/veto/decider", &PickController::web_veto_decider);
  command("/veto/undo", &PickController::web_veto_undo);
}

void PickController::check_and_submit(QueuedCommand command, WebResponse& response) const {
  // Read before the snapshot, so a generation change between the two leaves the command with the
  // earlier number.
  command.generation = control_.tournament_generation.load();
  Tournament copy = tournament_.snapshot();
  const std::string match_id = match_in_play(copy);
  // The trial's changes are dropped with the copy; what counts is whether it throws, since an
  // exception here skips the submit below. The match id serves the trial alone and is not put in
  // the command.
  switch (command.kind) {
    case QueuedCommand::Kind::set_pick:
      copy.set_game_pick(match_id, command.text);
      break;
    case QueuedCommand::Kind::veto_step:
      copy.add_veto_step(match_id, command.side, command.text);
      break;
    case QueuedCommand::Kind::undo_veto_step:
      copy.undo_veto_step(match_id);
      break;
    default:
      break;
  }
  submit_and_answer(commands_, command, response);
}

void PickController::web_pick(const WebRequest& request, const std::string&, WebResponse& response) const {
  check_and_submit({QueuedCommand::Kind::set_pick, 0, 0, name_in(request)}, response);
}

void PickController::veto_step(bool blue, const WebRequest& request, WebResponse& response) const {
  // Swapped, the blue route means side 1 and the red one 1 - 1 = 0; unswapped, they mean 0 and 1.
  const int blue_side = control_.swapstate.load() ? 1 : 0;
  const int side = blue ? blue_side : 1 - blue_side;
  check_and_submit({QueuedCommand::Kind::veto_step, side, 0, name_in(request)}, response);
}

void PickController::web_veto_blue(const WebRequest& request, const std::string&, WebResponse& response) const {
  veto_step(true, request, response);
}

void PickController::web_veto_red(const WebRequest& request, const std::string&, WebResponse& response) const {
  veto_step(false, request, response);
}

void PickController::web_veto_decider(const WebRequest& request, const std::string&, WebResponse& response) const {
  // The decider belongs to neither side, so it carries -1 in place of 0 or 1.
  check_and_submit({QueuedCommand::Kind::veto_step, -1, 0, name_in(request)}, response);
}

void PickController::web_veto_undo(const WebRequest&, const std::string&, WebResponse& response) const {
  check_and_submit({QueuedCommand::Kind::undo_veto_step, 0, 0, ""}, response);
}
