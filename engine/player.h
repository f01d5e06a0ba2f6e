#pragma once

#include <string>
#include <vector>

#include "engine/json.h"

// One player of a team's roster. Pronouns and picture are written only when set.
struct Player {
  std::string name;
  std::string pronouns;
  std::string picture;

  Json to_dict() const;
  static Player from_dict(const Json& object);
  // "name (pronouns)", or the name alone.
  std::string shown_name() const;

  bool operator==(const Player&) const = default;
};

// A roster as the file keeps it: a list of player objects; a missing or null
// "players" gives none.
Json players_to_json(const std::vector<Player>& players);
std::vector<Player> players_from_json(const Json& list);
