/*
 * Gives a countdown command its name and carries it out on a countdown, passing in the caller's
 * time instead of reading a clock.
 */
#include "app/commands/countdown_command.h"

#include "engine/crew.h"

std::string command_name(const CountdownCommand& command) {
  switch (command.action) {
    // Both ways of setting the countdown share one name, so a log line doesn't tell a duration
    // from an end time.
    case CountdownCommand::Action::set_duration:
    case CountdownCommand::Action::set_end:
      return "countdown_set";
    case CountdownCommand::Action::start:
      return "countdown_start";
    case CountdownCommand::Action::pause:
      return "countdown_pause";
    case CountdownCommand::Action::nudge:
      return "countdown_nudge";
    case CountdownCommand::Action::clear:
      return "countdown_clear";
  }
  return "countdown";
}

// Takes no lock itself: the tournament service holds the tournament's lock around the call.
void apply(Countdown& countdown, const CountdownCommand& command, long long now_ms) {
  switch (command.action) {
    case CountdownCommand::Action::set_duration:
      countdown.set_duration(command.amount_ms);
      return;
    case CountdownCommand::Action::set_end:
      countdown.set_end(command.amount_ms, now_ms);
      return;
    case CountdownCommand::Action::start:
      countdown.start(now_ms);
      return;
    case CountdownCommand::Action::pause:
      countdown.pause(now_ms);
      return;
    case CountdownCommand::Action::nudge:
      countdown.nudge(command.amount_ms, now_ms);
      return;
    case CountdownCommand::Action::clear:
      countdown.clear();
      return;
  }
}
