#pragma once

#include "app/commands/stale_views.h"

// Every kind of change a command makes to the tournament, and what it leaves
// stale: the one table the window, the labels, the recovery copy and the live
// events all follow, so they agree.
enum class Edit {
  game,
  undo,
  side_swap,
  match_moved,
  results_cleared,
  team_added,
  team_edited,
  team_deleted,
  match_added,
  match_edited,
  match_deleted,
  tournament_settings,
  pick,  // a game's pick or a veto step
  cleared,   // File → New
  replaced,  // Open, a replacement
  imported,
  loaded,    // the run's first tournament
  bracket_followed,  // a poll of the followed bracket service merged in
  casters_edited,
  break_texts_edited,
  countdown_changed,
};

namespace edit_detail {

// What a change to teams or matches leaves stale, beyond their own lists.
constexpr StaleViews kScheduleAndMatch = StaleViews::schedule | StaleViews::standings | StaleViews::current_match;

// The views of the tournament's data alone; the stream labels follow from them.
constexpr StaleViews views_of(Edit edit) {
  switch (edit) {
    case Edit::game:
    case Edit::undo:
      return StaleViews::current_match | StaleViews::schedule | StaleViews::standings;
    case Edit::side_swap:
      return StaleViews::current_match;
    case Edit::match_moved:
      return StaleViews::matches | StaleViews::schedule | StaleViews::current_match;
    case Edit::results_cleared:
      return StaleViews::matches | kScheduleAndMatch;
    case Edit::team_added:
      return StaleViews::teams | StaleViews::standings;
    case Edit::team_edited:
    case Edit::team_deleted:
      return StaleViews::teams | StaleViews::matches | kScheduleAndMatch;
    case Edit::match_added:
    case Edit::match_edited:
    case Edit::match_deleted:
      return StaleViews::matches | kScheduleAndMatch;
    case Edit::pick:
      return StaleViews::current_match | StaleViews::picks;
    case Edit::bracket_followed:
      return StaleViews::teams | StaleViews::matches | kScheduleAndMatch;
    case Edit::tournament_settings:
      return StaleViews::window;
    case Edit::cleared:
    case Edit::replaced:
    case Edit::imported:
      return StaleViews::window | StaleViews::replaced;
    case Edit::loaded:
      return StaleViews::replaced;
    case Edit::casters_edited:
    case Edit::break_texts_edited:
    case Edit::countdown_changed:
      return StaleViews::crew;
  }
  return StaleViews::none;
}

// What the stream labels show: a change to any of it makes them stale.
constexpr StaleViews kShownOnLabels = StaleViews::teams | StaleViews::matches | StaleViews::schedule |
                                      StaleViews::standings | StaleViews::current_match | StaleViews::picks |
                                      StaleViews::crew;

}  // namespace edit_detail

// A game, a side swap, a pick, the break texts and the countdown are on air
// before they count as done (labels_now); every other edit of what the labels
// show writes them when automatic writing is on (labels). The run's first
// tournament is written by start-up itself.
constexpr StaleViews stale_after(Edit edit) {
  const StaleViews views = edit_detail::views_of(edit);
  if (edit == Edit::game || edit == Edit::side_swap || edit == Edit::pick || edit == Edit::break_texts_edited ||
      edit == Edit::countdown_changed) {
    return views | StaleViews::labels_now;
  }
  if (edit == Edit::loaded || !includes(views, edit_detail::kShownOnLabels)) return views;
  return views | StaleViews::labels;
}
