/*
 * Turns countdown requests into queued commands. Each handler reads and checks its own query
 * values, then passes an action and one number in milliseconds to submit(), which waits for the
 * command to be done before the reply is written. A bad value throws BadCommandValue before
 * anything is queued. The controller keeps no countdown state itself; it only holds references to
 * the control state and the queue, so both must outlive it.
 */
#include "web/countdown_controller.h"

#include <QDateTime>
#include <QString>

#include <charconv>
#include <optional>

#include "app/commands/command_queue.h"
#include "app/commands/control_state.h"
#include "web/command_submit.h"
#include "web/route_failures.h"
#include "web/route_table.h"

namespace {

constexpr long long kLongestCountdownSeconds = 24 * 60 * 60;

// The whole text must be a number: "90" gives 90, while "", "90s", "1.5" and " 90" give nullopt,
// since from_chars skips no spaces and `stop` must reach the end. A number too big for long long
// comes back as an error, not as a wrapped value. Both limits are included.
std::optional<long long> whole_number_in(const std::string& text, long long minimum, long long maximum) {
  long long value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end || value < minimum || value > maximum) return std::nullopt;
  return value;
}

}  // namespace

CountdownController::CountdownController(const ControlState& control, CommandQueue& commands)
    : control_(control), commands_(commands) {}

void CountdownController::add_routes(RouteTable& table) const {
  const auto command = [&](const char* path, auto handler) {
    table.add({path, false, "", RouteKind::Command, route_to(this, handler)});
  };
  command("/countdown/set", &CountdownController::set);
  command("/countdown/start", &CountdownController::start);
  command("/countdown/pause", &CountdownController::pause);
  command("/countdown/nudge", &CountdownController::nudge);
  command("/countdown/clear", &CountdownController::clear);
}

// What `amount_ms` means depends on the action: a length for set_duration, a moment since the
// epoch for set_end, a signed shift for nudge, and 0 for those that take no amount.
void CountdownController::submit(CountdownCommand::Action action, long long amount_ms, WebResponse& response) const {
  QueuedCommand command;
  command.kind = QueuedCommand::Kind::countdown;
  command.generation = control_.tournament_generation.load();
  command.countdown = {action, amount_ms};
  submit_and_answer(commands_, command, response);
}

void CountdownController::set(const WebRequest& request, const std::string&, WebResponse& response) const {
  const std::optional<std::string> seconds = query_value(request.target, "seconds");
  const std::optional<std::string> until = query_value(request.target, "until");
  // Equal means both were given or neither was; past this check exactly one is present, so
  // `*until` below is sure to hold a value.
  if (seconds.has_value() == until.has_value()) {
    throw BadCommandValue{"Give either \"seconds\" (the time left) or \"until\" (when the countdown ends)."};
  }
  if (seconds) {
    const std::optional<long long> value = whole_number_in(*seconds, 0, kLongestCountdownSeconds);
    if (!value) throw BadCommandValue{"\"seconds\" must be a whole number from 0 to 86400."};
    submit(CountdownCommand::Action::set_duration, *value * 1000, response);
    return;
  }
  // An offset in the text counts: 20:00 at +01:00 becomes 19:00 UTC in epoch milliseconds. Without
  // one, Qt takes the time as local to the server's machine.
  const QDateTime end = QDateTime::fromString(QString::fromStdString(*until), Qt::ISODateWithMs);
  if (!end.isValid()) throw BadCommandValue{"\"until\" must be a time such as 2026-12-31T20:00:00+01:00."};
  submit(CountdownCommand::Action::set_end, end.toMSecsSinceEpoch(), response);
}

void CountdownController::start(const WebRequest&, const std::string&, WebResponse& response) const {
  submit(CountdownCommand::Action::start, 0, response);
}

void CountdownController::pause(const WebRequest&, const std::string&, WebResponse& response) const {
  submit(CountdownCommand::Action::pause, 0, response);
}

void CountdownController::nudge(const WebRequest& request, const std::string&, WebResponse& response) const {
  const std::optional<std::string> minutes = query_value(request.target, "minutes");
  // Only a missing "minutes" means 1; one that is present but empty or malformed is refused. A
  // value of -5 is submitted as -300000.
  const std::optional<long long> value = minutes ? whole_number_in(*minutes, -60, 60) : 1;
  if (!value) throw BadCommandValue{"\"minutes\" must be a whole number from -60 to 60."};
  submit(CountdownCommand::Action::nudge, *value * 60 * 1000, response);
}

void CountdownController::clear(const WebRequest&, const std::string&, WebResponse& response) const {
  submit(CountdownCommand::Action::clear, 0, response);
}
