#pragma once

#include "app/control_state.h"
#include "app/stale_views.h"

#include <cstdint>
#include <functional>
#include <string>

class RecoveryWriter;
class Tournament;

// The result commands: a win for a side, undo, the side swap, and what of them
// is allowed now. The window, the web test fixture and the benchmarks all call
// this one object; none of them keeps a rule of its own.
//
// The desk owns the side swap (false: the current match's first team plays blue),
// kept in ControlState::swapstate so the web controller reads it without a lock;
// the desk is its only writer. Every call runs on the GUI thread.
class ResultsDesk {
 public:
  // Without a recovery writer (tests, benchmarks) changes are not recorded.
  ResultsDesk(Tournament& tournament, ControlState& control, RecoveryWriter* recovery = nullptr)
      : tournament_(tournament), control_(control), recovery_(recovery) {}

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

  // Called by the one refresh after every command, with what it changed, once the
  // views (and so the published button states) are up to date: a replacement
  // advances the tournament generation, and any change to the tournament's data
  // hands a copy to the recovery writer. `tournament_file`: "openfile", whose
  // stem names a kept copy.
  void record_change(StaleViews stale, const std::string& tournament_file);
  // Told of every recorded change, last, with the generation after it (the
  // web controller's live events). One observer; set once, before commands run.
  void observe_changes(std::function<void(StaleViews, std::uint64_t generation)> observer) {
    observer_ = std::move(observer);
  }
  std::uint64_t generation() const { return control_.tournament_generation.load(); }

 private:
  void set_swapped(bool swapped) { control_.swapstate.store(swapped); }

  Tournament& tournament_;
  ControlState& control_;
  RecoveryWriter* recovery_;
  std::function<void(StaleViews, std::uint64_t)> observer_;
};
