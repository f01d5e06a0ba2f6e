#pragma once

#include <string>

#include "web/web_message.h"

class Logger;
struct ControlState;
struct Route;

// What a route throws when it cannot answer 200; run_route() turns each into
// its status and JSON message.

// A command whose window button is disabled: 400, empty.
struct CommandRefused {};
// A command that arrived once the clean end had begun.
struct ClosingDown {};
// Too many commands already wait for the store's thread.
struct CommandBacklogFull {};
// A command taken that was not done within the bound.
struct CommandNotDone {};
// A command whose query value cannot be used: 400 with `message`, nothing done.
struct BadCommandValue {
  std::string message;
};
// "/schedule/{item}" with text that is not a whole number.
struct NotAWholeNumber {
  std::string text;
};

// The one place where a route's failure becomes a status: runs `route` (a
// command holding its admission ticket until it has its answer, so the clean
// end applies it before the last label pass and recovery copy) and answers
// what it throws; anything unforeseen is logged and answered 500.
void run_route(const Route& route, const WebRequest& request, const std::string& parameter, WebResponse& response,
               const ControlState& control, const Logger& log);
