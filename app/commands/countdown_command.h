#pragma once

#include <string>

struct Countdown;

// One command of the countdown, as the window, the phone page and the web API
// send it.
struct CountdownCommand {
  enum class Action { set_duration, set_end, start, pause, nudge, clear };
  Action action = Action::clear;
  // set_duration: the time left; set_end: the end, in milliseconds since the
  // epoch; nudge: what is added (negative: taken off).
  long long amount_ms = 0;
};

// The log's and the observers' name of the command ("countdown_start", ...).
std::string command_name(const CountdownCommand& command);
void apply(Countdown& countdown, const CountdownCommand& command, long long now_ms);
