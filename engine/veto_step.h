#pragma once

#include <string>
#include <vector>

#include "engine/json.h"

// One veto step taken: the side that made it (in match order; -1 for a
// decider, which no side makes) and what it banned or picked.
struct VetoStep {
  int side = -1;
  std::string choice;

  Json to_dict() const;  // "side" left out for a decider
  static VetoStep from_dict(const Json& object);

  bool operator==(const VetoStep&) const = default;
};

Json veto_steps_to_json(const std::vector<VetoStep>& steps);
std::vector<VetoStep> veto_steps_from_json(const Json& list);
