#pragma once

#include <string>

#include "app/commands/countdown_command.h"
#include "web/web_message.h"

class CommandQueue;
struct ControlState;
class RouteTable;

// The countdown's command routes: "/countdown/set?seconds=N" (paused with N
// seconds left) or "/countdown/set?until=<ISO 8601 time>" (running until
// then), "/countdown/start", "/countdown/pause", "/countdown/nudge?minutes=N"
// (N from -60 to 60, 1 when left out) and "/countdown/clear". Commands like the
// others: guarded, with a client command id, answered once done.
class CountdownController {
 public:
  CountdownController(const ControlState& control, CommandQueue& commands);

  void add_routes(RouteTable& table) const;

 private:
  void set(const WebRequest&, const std::string&, WebResponse&) const;
  void start(const WebRequest&, const std::string&, WebResponse&) const;
  void pause(const WebRequest&, const std::string&, WebResponse&) const;
  void nudge(const WebRequest&, const std::string&, WebResponse&) const;
  void clear(const WebRequest&, const std::string&, WebResponse&) const;
  void submit(CountdownCommand::Action action, long long amount_ms, WebResponse& response) const;

  const ControlState& control_;
  CommandQueue& commands_;
};
