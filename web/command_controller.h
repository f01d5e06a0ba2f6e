#pragma once

#include <atomic>
#include <string>

#include "engine/json.h"
#include "web/web_message.h"

class CommandQueue;
struct ControlState;
struct QueuedCommand;
class RouteTable;

// The command routes: the four win routes, "/sideswap", "/undo" and
// "/stream/refresh". A command checks what the pipeline publishes in
// ControlState, submits itself to the command queue and is answered once it
// is done (its labels written, the recovery file holding it), so a read after
// its reply shows it. It never changes the tournament itself.
class CommandController {
 public:
  CommandController(const ControlState& control, CommandQueue& commands);

  void add_routes(RouteTable& table) const;

 private:
  void web_win_team1(const WebRequest&, const std::string&, WebResponse&) const;
  void web_win_team2(const WebRequest&, const std::string&, WebResponse&) const;
  void web_win_blue(const WebRequest&, const std::string&, WebResponse&) const;
  void web_win_red(const WebRequest&, const std::string&, WebResponse&) const;
  void web_sideswap(const WebRequest&, const std::string&, WebResponse&) const;
  void web_undo(const WebRequest&, const std::string&, WebResponse&) const;
  void force_refresh(const WebRequest&, const std::string&, WebResponse&) const;

  // Reads the tournament generation, then refuses (400) unless `button_enabled`
  // (read after it, so the flag belongs to that generation or a later one); else
  // submits the win for `side` (0 first team, 1 second).
  void submit_win(const std::atomic<bool>& button_enabled, int side, WebResponse& response) const;

  const ControlState& control_;
  CommandQueue& commands_;
};
