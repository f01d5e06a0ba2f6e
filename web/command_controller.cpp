/*
 * Turns web requests into queued commands and holds each reply until its command has finished. A
 * handler that depends on a button reads the tournament generation, then the button's flag, and
 * passes both the command and the response to submit_and_answer. Refusals, a full queue and a
 * missed deadline leave as exceptions instead of being written into the response here.
 */
#include "web/command_controller.h"

#include <chrono>
#include <optional>

#include <QtGlobal>

#include "app/commands/command_queue.h"
#include "app/commands/control_state.h"
#include "web/json_reply.h"
#include "web/route_failures.h"
#include "web/route_table.h"

namespace {

// How long a command route waits for its command to be done.
constexpr std::chrono::seconds kCommandDeadline{2};

}  // namespace

CommandController::CommandController(const ControlState& control, CommandQueue& commands)
    : control_(control), commands_(commands) {}

void CommandController::add_routes(RouteTable& table) const {
  const auto command = [&](const char* path, auto handler) {
    table.add({path, false, "", RouteKind::Command, route_to(this, handler)});
  };
  command("/win/team1", &CommandController::web_win_team1);
  command("/win/team2", &CommandController::web_win_team2);
  command("/win/blue", &CommandController::web_win_blue);
  command("/win/red", &CommandController::web_win_red);
  command("/sideswap", &CommandController::web_sideswap);
  command("/undo", &CommandController::web_undo);
  command("/stream/refresh", &CommandController::force_refresh);
}

// An empty result from the queue means that the command was not taken; a timeout means that it was
// taken but not finished within two seconds. `body` is called only after the command is done, so
// it can read the state that the command left behind. Without a `body` the reply is an empty JSON
// object.
void submit_and_answer(CommandQueue& commands, const QueuedCommand& command, WebResponse& response,
                       const std::function<Json()>& body) {
  const std::optional<CommandCompletion> done = commands.submit(command);
  if (!done) throw CommandBacklogFull{};
  if (!done->wait_for(kCommandDeadline)) throw CommandNotDone{};
  send_json(response, body ? body() : Json::object());
}

void CommandController::submit_win(const std::atomic<bool>& button_enabled, int side, WebResponse& response) const {
  // The generation must be read before the flag. The other way round, a flag read from one
  // tournament could be sent with the generation of the next.
  const quint64 generation = control_.tournament_generation.load();
  if (!button_enabled) throw CommandRefused{};
  submit_and_answer(commands_, {QueuedCommand::Kind::win, side, generation}, response);
}

void CommandController::web_win_team1(const WebRequest&, const std::string&, WebResponse& response) const {
  submit_win(control_.team1_win_enabled, 0, response);
}

void CommandController::web_win_team2(const WebRequest&, const std::string&, WebResponse& response) const {
  submit_win(control_.team2_win_enabled, 1, response);
}

void CommandController::web_win_blue(const WebRequest&, const std::string&, WebResponse& response) const {
  // Sides are numbered by team, not by colour: blue is side 0 normally and side 1 while the teams
  // are swapped.
  submit_win(control_.team1_win_enabled, control_.swapstate ? 1 : 0, response);
}

void CommandController::web_win_red(const WebRequest&, const std::string&, WebResponse& response) const {
  // The mirror of blue: side 1 normally, side 0 while swapped.
  submit_win(control_.team2_win_enabled, control_.swapstate ? 0 : 1, response);
}

// Answered with the sides once the swap is done.
void CommandController::web_sideswap(const WebRequest&, const std::string&, WebResponse& response) const {
  // Read before the flag for the same reason as in submit_win.
  const quint64 generation = control_.tournament_generation.load();
  if (!control_.swap_enabled) throw CommandRefused{};
  submit_and_answer(commands_, {QueuedCommand::Kind::swap_sides, 0, generation}, response, [this] {
    Json body = Json::object();
    // Runs after the wait, so this is the state after the swap and not the one the request found.
    body["swap_state"] = control_.swapstate.load();
    return body;
  });
}

void CommandController::web_undo(const WebRequest&, const std::string&, WebResponse& response) const {
  const quint64 generation = control_.tournament_generation.load();
  if (!control_.undo_enabled) throw CommandRefused{};
  submit_and_answer(commands_, {QueuedCommand::Kind::undo, 0, generation}, response);
}

void CommandController::force_refresh(const WebRequest&, const std::string&, WebResponse& response) const {
  // No flag is checked, so a refresh can fail only through the queue or the deadline.
  submit_and_answer(commands_, {QueuedCommand::Kind::refresh_labels, 0, control_.tournament_generation.load()}, response);
}
