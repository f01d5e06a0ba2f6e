#include "web/command_submit.h"

#include <chrono>
#include <optional>

#include "app/commands/command_queue.h"
#include "web/json_reply.h"
#include "web/route_failures.h"

namespace {

// How long a command route waits for its command to be done.
constexpr std::chrono::seconds kCommandDeadline{2};

}  // namespace

void submit_and_answer(CommandQueue& commands, const QueuedCommand& command, WebResponse& response,
                       const std::function<Json()>& body) {
  const std::optional<CommandCompletion> done = commands.submit(command);
  if (!done) throw CommandBacklogFull{};
  if (!done->wait_for(kCommandDeadline)) throw CommandNotDone{};
  send_json(response, body ? body() : Json::object());
}
