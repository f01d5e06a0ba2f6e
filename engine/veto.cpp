/*
 * Reads a veto format into a list of actions and follows a match's steps through it. Position ties
 * the two together: step n carries out format entry n, so the number of steps taken tells which
 * action comes next.
 */
#include "engine/veto.h"

#include <QString>

#include "engine/pick_refused.h"
#include "engine/pick_text.h"

const char* veto_action_name(VetoAction action) {
  switch (action) {
    case VetoAction::ban:
      return "ban";
    case VetoAction::pick:
      return "pick";
    case VetoAction::decider:
      return "decider";
  }
  return "";
}

std::vector<VetoAction> parse_veto_format(const std::string& text) {
  std::vector<VetoAction> format;
  if (trimmed_pick(text).empty()) return format;
  std::size_t start = 0;
  // `<=` gives the text after a trailing comma its turn: "ban," has a second, empty step at start
  // 4 and is refused.
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    const std::string step = trimmed_pick(text.substr(start, end - start));
    const std::string word = QString::fromStdString(step).toLower().toStdString();
    if (!format.empty() && format.back() == VetoAction::decider) {
      throw PickRefused("A veto's decider must be its last step.");
    }
    if (word == "ban") {
      format.push_back(VetoAction::ban);
    } else if (word == "pick") {
      format.push_back(VetoAction::pick);
    } else if (word == "decider") {
      format.push_back(VetoAction::decider);
    } else {
      throw PickRefused("\"" + step + "\" is no veto step: a veto is a list of ban, pick and decider, separated by commas.");
    }
    start = end + 1;
  }
  return format;
}

std::optional<VetoAction> VetoProgress::next() const {
  if (complete()) return std::nullopt;
  // In range, since an incomplete veto has fewer steps than format entries.
  return format[steps.size()];
}

bool VetoProgress::used(const std::string& choice) const {
  for (const VetoStep& step : steps) {
    if (step.choice == choice) return true;
  }
  return false;
}

std::vector<std::string> VetoProgress::game_picks() const {
  std::vector<std::string> picks;
  for (std::size_t index = 0; index < steps.size() && index < format.size(); ++index) {
    // With ban, pick, decider and the choices A, B, C the result is B, C.
    if (format[index] != VetoAction::ban) picks.push_back(steps[index].choice);
  }
  return picks;
}
