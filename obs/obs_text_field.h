#pragma once

#include <string>

#include "engine/json.h"

// A string field of an obs-websocket message, "" when it is missing or no
// string: OBS leaves fields out or sends null where nothing applies.
inline std::string text_field(const Json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}
