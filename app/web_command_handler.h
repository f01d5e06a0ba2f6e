#pragma once

// What the web controller's commands reach on the GUI thread: the window in the
// program, a stand-in in the web tests and benchmarks. connect_web_commands()
// (web/web_command_wiring.h) calls these, each on the GUI thread.
class WebCommandHandler {
 public:
  virtual ~WebCommandHandler() = default;

  virtual void on_team1win_click() = 0;
  virtual void on_team2win_click() = 0;
  virtual void undo_last_game() = 0;
  virtual void swap_red_blue() = 0;
  virtual void force_refresh_ui() = 0;
  virtual void force_refresh_stream() = 0;
};
