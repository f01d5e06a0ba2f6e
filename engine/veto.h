#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/json.h"
#include "engine/veto_step.h"

enum class VetoAction { ban, pick, decider };

// "ban", "pick", "decider".
const char* veto_action_name(VetoAction action);

// A format such as "ban, ban, pick, pick, ban, ban, decider": steps separated by
// commas, in any letter case; a decider only as the last step. Empty text is no
// veto. Throws PickRefused naming the step it does not know.
std::vector<VetoAction> parse_veto_format(const std::string& text);

// A match's veto as far as it has gone.
struct VetoProgress {
  std::vector<VetoAction> format;
  std::vector<VetoStep> steps;

  bool complete() const { return steps.size() >= format.size(); }
  // The action of the next step; none once complete.
  std::optional<VetoAction> next() const;
  // The action the step at `index` took or will take.
  VetoAction action_at(std::size_t index) const { return format[index]; }
  bool used(const std::string& choice) const;
  // What the picks and the decider chose, in order: game 1, game 2, ...
  std::vector<std::string> game_picks() const;
};
