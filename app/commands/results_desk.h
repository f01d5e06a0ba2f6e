#pragma once

#include "app/commands/control_state.h"
#include "app/commands/edit_stale_views.h"

class Tournament;

// The result rules: a win for a side, undo, the side swap, and what of them is
// allowed now. The tournament service calls these; nothing else keeps a rule of its own.
//
// The desk owns the side swap (false: the current match's first team plays blue),
// kept in ControlState::swapstate so the web controller reads it without a lock;
// the desk is its only writer. Every call runs on the GUI thread.
class ResultsDesk {
 public:
  ResultsDesk(Tournament& tournament, ControlState& control) : tournament_(tournament), control_(control) {}

  bool swapped() const { return control_.swapstate.load(); }

  // Why the win buttons are off, for the window's texts.
  enum class WinBlock { none, no_matches, placeholder_plays, all_played };
  WinBlock win_block() const;
  CommandsAllowed allowed() const;

  // Each returns what changed (StaleViews::none: nothing). A game, or an undo, that
  // moves the current match resets the swap: the next match starts unswapped.
  // undo() with an empty history and win() while the placeholder plays do nothing.
  StaleViews win(int side);
  StaleViews undo();
  StaleViews swap_sides();

 private:
  void set_swapped(bool swapped) { control_.swapstate.store(swapped); }

  Tournament& tournament_;
  ControlState& control_;
};
