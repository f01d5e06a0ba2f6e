#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/json.h"
#include "engine/match.h"
#include "engine/veto.h"

class Tournament;

// What a match was and will be played on, as every front shows it (the
// current-match view, the overlays, the label files): built once here.
struct MatchPicksView {
  struct PlayedGame {
    std::string pick;
    int winner = 0;  // in match order
  };
  struct Step {
    VetoAction action = VetoAction::ban;
    int side = -1;       // in match order; -1 for a decider and a step not taken
    std::string choice;  // empty for a step not taken
    bool taken = false;
  };

  std::string called;        // "Map", or "Pick"
  std::string next_pick;     // the pick of the match's next game; empty when none
  std::vector<PlayedGame> games;
  std::vector<std::string> pool;
  std::string veto_format;   // empty: the match has no veto
  std::vector<Step> veto;    // every step of the format, taken ones first
  bool in_use = false;       // the tournament has a pool, a veto or a pick

  // Caller holds the store lock (or owns the copy). Throws PickRefused for a
  // veto format it cannot read (only a hand-edited file holds one).
  static MatchPicksView of(const Tournament& tournament, const Match& match);

  bool veto_complete() const;
  // {"called", "next", "games": [{"number", "pick", "winner"}], "pool": [...],
  // "veto": null or {"format", "complete", "steps": [{"number", "action", "side",
  // "choice", "taken", "next"}]}}; sides in match order (0, 1, null).
  Json to_json() const;
};
