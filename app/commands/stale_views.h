#pragma once

// What a command changed, as the views that now show old data. The window
// refreshes exactly these, in one place; the label flags say whether the stream
// labels must be rewritten before the command counts as done (labels_now) or
// only when automatic writing is on (labels). Every change to the tournament's
// data shows in one of the view flags, so the refresh also knows when the
// recovery file is stale.
enum class StaleViews : unsigned {
  none = 0,
  teams = 1u << 0,          // team list and team choices
  matches = 1u << 1,        // match list and schedule rows
  schedule = 1u << 2,       // schedule row texts and fonts, scores, up next
  standings = 1u << 3,      // standings list
  current_match = 1u << 4,  // win buttons, side labels, what is allowed
  settings = 1u << 5,       // tournament settings panel
  labels = 1u << 6,         // stream labels, when automatic writing is on
  labels_now = 1u << 7,     // stream labels, written at once
  replaced = 1u << 8,       // another tournament took the open one's place (New, Open, import, load)
  program_settings = 1u << 9,  // config.cfg's program settings (labels, OBS, web access)
  devices = 1u << 10,          // paired devices and tokens
  picks = 1u << 11,            // the current match's game picks and veto
  crew = 1u << 12,             // casters, countdown and break texts
  window = teams | matches | schedule | standings | current_match | settings | picks | crew,
};

constexpr StaleViews operator|(StaleViews a, StaleViews b) {
  return static_cast<StaleViews>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

constexpr bool includes(StaleViews set, StaleViews part) {
  return (static_cast<unsigned>(set) & static_cast<unsigned>(part)) != 0;
}

// True for a change of the paired devices alone: nothing a web page or an
// overlay shows, so no live event follows it.
constexpr bool devices_only(StaleViews set) { return set == StaleViews::devices; }

// True when the tournament's data changed (not only the side swap or the labels).
constexpr bool changes_tournament(StaleViews set) {
  return includes(set, StaleViews::teams | StaleViews::matches | StaleViews::schedule | StaleViews::standings |
                           StaleViews::settings | StaleViews::crew | StaleViews::replaced | StaleViews::picks);
}
