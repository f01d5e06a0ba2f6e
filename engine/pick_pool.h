#pragma once

#include <string>
#include <vector>

#include "engine/json.h"

// One entry of the pick pool: a map, a stage or a character.
struct PoolPick {
  std::string name;
  std::string picture;  // optional

  bool operator==(const PoolPick&) const = default;
};

// What a tournament's games can be played on, and what such a pick is called
// ("Map", "Stage", "Character").
struct PickPool {
  std::string called;
  std::vector<PoolPick> picks;

  bool empty() const { return called.empty() && picks.empty(); }
  // "Pick" when the tournament names it nothing.
  std::string called_or_default() const { return called.empty() ? "Pick" : called; }
  bool contains(const std::string& name) const;
  const PoolPick* find(const std::string& name) const;

  // {"called": ..., "picks": [{"name": ..., "picture": ...}]}, picture only when set.
  Json to_dict() const;
  static PickPool from_dict(const Json& object);

  bool operator==(const PickPool&) const = default;
};

// A plain text list, one name per line: blank lines and repeats left out,
// white space around a name trimmed.
std::vector<PoolPick> parse_pick_list(const std::string& text);
