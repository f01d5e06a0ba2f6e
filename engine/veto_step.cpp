/*
 * Converts veto steps to and from JSON, singly or as a list in the order taken.
 */
#include "engine/veto_step.h"

#include "engine/errors.h"
#include "engine/record_reader.h"

Json VetoStep::to_dict() const {
  Json object = Json::object();
  // Any side but 0 and 1 is left out, so it reads back as the default -1.
  if (side == 0 || side == 1) object["side"] = side;
  object["choice"] = choice;
  return object;
}

VetoStep VetoStep::from_dict(const Json& object) {
  const RecordReader reader(object, "VetoStep");
  VetoStep step;
  reader.read("side", step.side);
  reader.read("choice", step.choice);
  return step;
}

Json veto_steps_to_json(const std::vector<VetoStep>& steps) {
  Json list = Json::array();
  for (const VetoStep& step : steps) list.push_back(step.to_dict());
  return list;
}

std::vector<VetoStep> veto_steps_from_json(const Json& list) {
  // The error names the match field, as the list is part of a match record; null is refused too.
  if (!list.is_array()) {
    throw RecordFormatError("Match", "veto_steps", std::string("expected a list, got ") + list.type_name());
  }
  std::vector<VetoStep> steps;
  for (const Json& item : list) steps.push_back(VetoStep::from_dict(item));
  return steps;
}
