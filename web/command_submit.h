#pragma once

#include <functional>

#include "engine/json.h"
#include "web/web_message.h"

class CommandQueue;
struct QueuedCommand;

// The one place where a command route gets its reply: submits `command`,
// waits (bounded) until it is done, then answers 200 with `body` (an empty
// object when none). 503 with a JSON message when too many commands wait or
// it is not done in time.
void submit_and_answer(CommandQueue& commands, const QueuedCommand& command, WebResponse& response,
                       const std::function<Json()>& body = {});
