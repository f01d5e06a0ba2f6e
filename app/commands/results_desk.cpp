#include "app/commands/results_desk.h"

#include <algorithm>

#include "engine/tournament.h"

ResultsDesk::WinBlock ResultsDesk::win_block() const {
  auto guard = tournament_.lock();
  if (tournament_.schedule.empty()) return WinBlock::no_matches;
  if (tournament_.current_match >= static_cast<long long>(tournament_.schedule.size())) return WinBlock::all_played;
  const std::vector<std::string>& sides = tournament_.get_current_match().teams;
  if (std::find(sides.begin(), sides.end(), PLACEHOLDER_ID) != sides.end()) return WinBlock::placeholder_plays;
  return WinBlock::none;
}

CommandsAllowed ResultsDesk::allowed() const {
  auto guard = tournament_.lock();
  CommandsAllowed allowed;
  const WinBlock block = win_block();
  allowed.win = block == WinBlock::none;
  allowed.swap = block == WinBlock::none || block == WinBlock::placeholder_plays;
  allowed.undo = !tournament_.game_history.empty();
  return allowed;
}

// After the last match no game is recorded, yet the labels are written again, as
// the button asked for them. A game against the placeholder is refused: a win
// queued before the placeholder's match became current must not decide it.
StaleViews ResultsDesk::win(int side) {
  if (win_block() == WinBlock::placeholder_plays) return StaleViews::none;
  const long long position_before = tournament_.current_match;
  tournament_.game_complete(side);
  if (tournament_.current_match != position_before) set_swapped(false);
  return stale_after(Edit::game);
}

StaleViews ResultsDesk::undo() {
  if (!allowed().undo) return StaleViews::none;
  const long long position_before = tournament_.current_match;
  tournament_.undo();
  if (tournament_.current_match != position_before) set_swapped(false);
  return stale_after(Edit::undo);
}

StaleViews ResultsDesk::swap_sides() {
  set_swapped(!swapped());
  return stale_after(Edit::side_swap);
}
