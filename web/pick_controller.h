#pragma once

#include <string>

#include "web/web_message.h"

class CommandQueue;
struct ControlState;
struct QueuedCommand;
class RouteTable;
class Tournament;

// The pick and veto routes, commands like the win routes: "/pick?name=<text>"
// sets the pick of the next game of the match in play (no name: clears it),
// "/veto/blue", "/veto/red" and "/veto/decider" (each "?name=<text>") take the
// next veto step for that side, "/veto/undo" takes the last one back. Each is
// checked on a copy of the store first, so a refused one is answered 400 with
// the rule's message and nothing is queued.
class PickController {
 public:
  PickController(const Tournament& tournament, const ControlState& control, CommandQueue& commands);

  void add_routes(RouteTable& table) const;

 private:
  void web_pick(const WebRequest&, const std::string&, WebResponse&) const;
  void web_veto_blue(const WebRequest&, const std::string&, WebResponse&) const;
  void web_veto_red(const WebRequest&, const std::string&, WebResponse&) const;
  void web_veto_decider(const WebRequest&, const std::string&, WebResponse&) const;
  void web_veto_undo(const WebRequest&, const std::string&, WebResponse&) const;

  void veto_step(bool blue, const WebRequest& request, WebResponse& response) const;
  // Applies `command` to a copy of the store (throws the rule's PickRefused),
  // then submits it and answers once it is done.
  void check_and_submit(QueuedCommand command, WebResponse& response) const;

  const Tournament& tournament_;
  const ControlState& control_;
  CommandQueue& commands_;
};
