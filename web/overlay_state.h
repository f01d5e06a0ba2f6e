#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/json.h"
#include "engine/match.h"
#include "engine/team.h"
#include "web/kept_entry_texts.h"

class OverlayLogos;
class Tournament;

// What the overlay pages show, in one JSON object ("/overlay/state"), with the
// names and rules of the label files:
//   scoreboard  the current match as the label files have it (the match in play,
//               or the last one once all are decided), null for an empty
//               schedule: {"number", "best_of", "best_of_text", "swapped",
//               "blue": side, "red": side}; a side is {"id", "name",
//               "tricode", "score", "logo" (URL), "placeholder"}. Blue is the first team
//               and red the second, the other way round while `swapped`. Also
//               "pick" (the next game's, "" when none), "pick_called" ("Map"),
//               "games_played", "games": [{"number", "pick", "winner" ("blue",
//               "red"), "winner_tricode"}] and "veto": null, or {"format", "complete", "steps":
//               [{"number", "action", "side" ("blue", "red", null), "team"
//               (tricode), "choice", "taken", "next"}]}.
//   schedule    every match in schedule order: {"number", "current" (in play),
//               "finished", "best_of", "teams": [two teams of {"id",
//               "name", "tricode", "logo", "placeholder"}], "scores": [two numbers]}
//   standings   every team but the placeholder, most points first: {"position",
//               "id", "name", "tricode", "points", "logo"}
//   crew        {"casters": [{"name", "handle", "pronouns"}], "countdown": null
//               or {"running": true, "ends_at_ms"} or {"running": false,
//               "remaining_ms"}, "break_title", "break_message"}
//   up_next     the next matches to play (the match in play first), at most
//               three: {"number", "best_of", "best_of_text", "teams": [two teams]}
// Names fall back to the tricode and tricodes to the name, as on the labels.
// Takes the store lock to copy, and reads logo files after releasing it.
Json overlay_state(const Tournament& tournament, bool swapped, OverlayLogos& logos);

// What one entry of the schedule's text is made of: its match's scores,
// best-of and end, whether it is in play, its teams (one copy shared by every
// match a team plays) and the versions of their logos (so a picture replaced
// on disk shows).
struct OverlayScheduleEntry {
  using Teams = std::array<std::shared_ptr<const Team>, 2>;  // null: no such side

  std::array<int, 2> scores{0, 0};
  int best_of = 1;
  bool finished = false;
  bool current = false;
  Teams teams;
  std::array<std::string, 2> logo_versions;

  bool operator==(const OverlayScheduleEntry& other) const;
};
using OverlayScheduleTexts = KeptEntryTexts<OverlayScheduleEntry>;

// The same state as text, each part as the overlay events carry it.
struct OverlayStateText {
  std::string scoreboard;
  std::string schedule;
  std::string standings;
  std::string crew;
  std::string up_next;
  // The whole object, as "/overlay/state" serves it.
  std::string whole() const;
};

// As overlay_state() and then serialised, byte for byte, with the text of each
// schedule entry taken from `kept` when that entry is unchanged: a win changes
// one or two of hundreds.
OverlayStateText overlay_state_text(const Tournament& tournament, bool swapped, OverlayLogos& logos,
                                    OverlayScheduleTexts& kept);
