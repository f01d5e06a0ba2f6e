#pragma once

#include <atomic>
#include <cstdint>

#include "app/commands/command_admission.h"

// Which result commands may run now, as ResultsDesk answers it.
struct CommandsAllowed {
  bool win = false;   // either team's win
  bool swap = false;  // the side swap
  bool undo = false;
};

// What the web controller may read of the store's side: the side swap, whether
// the four result commands are allowed and which tournament they belong to. Only
// the thread that owns the store writes it, through the tournament service (the
// swap through ResultsDesk, the rest through the after-change pipeline); server
// threads read it and never touch a widget.
struct ControlState {
  std::atomic<bool> swapstate{false};
  std::atomic<bool> team1_win_enabled{false};
  std::atomic<bool> team2_win_enabled{false};
  std::atomic<bool> swap_enabled{false};
  std::atomic<bool> undo_enabled{false};
  // Which tournament the flags above describe: advanced (by the after-change
  // pipeline) once a replacing tournament's flags are published. A route reads it before the
  // flags and sends it with its command, so a command carrying the current
  // generation was checked against the open tournament.
  std::atomic<std::uint64_t> tournament_generation{0};
  // Whether the web controller still takes commands: closed by the clean end.
  CommandAdmission commands;

  // The four flags as `allowed` sets them.
  void publish(const CommandsAllowed& allowed) {
    team1_win_enabled = allowed.win;
    team2_win_enabled = allowed.win;
    swap_enabled = allowed.swap;
    undo_enabled = allowed.undo;
  }
};
