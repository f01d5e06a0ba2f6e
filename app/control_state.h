#pragma once

#include <atomic>

// The part of the window's state that the web controller may read: the side swap
// and whether four buttons are enabled. Only the GUI thread writes it, every time
// it changes the real widgets; server threads read it and never touch a widget.
struct ControlState {
  std::atomic<bool> swapstate{false};
  std::atomic<bool> team1_win_enabled{false};
  std::atomic<bool> team2_win_enabled{false};
  std::atomic<bool> swap_enabled{false};
  std::atomic<bool> undo_enabled{false};
};
