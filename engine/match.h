#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/json.h"
#include "engine/veto_step.h"

inline constexpr int WINNER_NONE = 2;
inline constexpr int WINNER_TIE = 3;

struct Match {
  Match();  // fresh UUID v4 id
  explicit Match(std::string id);

  std::string id;
  std::vector<std::string> teams;
  std::array<int, 2> scores{0, 0};
  int best_of = 1;
  bool finished = false;
  bool in_progress = false;
  int winner = WINNER_NONE;
  // Picks and veto; each key is written only when set. `veto` is the match's own
  // format (none: the tournament's default), `pick` the pick of its next game
  // set by hand, `veto_steps` the veto as far as it has gone.
  std::string veto;
  std::string pick;
  std::vector<VetoStep> veto_steps;

  // State form when `state`, else the basic form ("id", "teams", "best_of").
  Json to_dict(bool state = false) const;
  // As Team::from_dict; a match without "id" gets a fresh one.
  static Match from_dict(const Json& object);

  const std::vector<std::string>& get_team_ids() const { return teams; }

  // Makes a provider's final scores replayable game by game (FACEIT import).
  void ensure_safe_scores();

  bool operator==(const Match&) const = default;
};
