#include "app/results_desk.h"

#include <algorithm>

#include "app/recovery_writer.h"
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
  return StaleViews::current_match | StaleViews::schedule | StaleViews::standings | StaleViews::labels_now;
}

StaleViews ResultsDesk::undo() {
  if (!allowed().undo) return StaleViews::none;
  const long long position_before = tournament_.current_match;
  tournament_.undo();
  if (tournament_.current_match != position_before) set_swapped(false);
  return StaleViews::current_match | StaleViews::schedule | StaleViews::standings | StaleViews::labels;
}

StaleViews ResultsDesk::swap_sides() {
  set_swapped(!swapped());
  return StaleViews::current_match | StaleViews::labels_now;
}

// The copy is the only work done here on the GUI thread; the worker writes it.
void ResultsDesk::record_change(StaleViews stale, const std::string& tournament_file) {
  if (includes(stale, StaleViews::replaced)) control_.tournament_generation.fetch_add(1);
  if (recovery_ && changes_tournament(stale)) {
    auto guard = tournament_.lock();
    TournamentFields copy = tournament_;
    guard.unlock();
    recovery_->record(std::move(copy), tournament_file, includes(stale, StaleViews::replaced));
  }
  if (observer_) observer_(stale, generation());
}
