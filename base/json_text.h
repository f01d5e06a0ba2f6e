#pragma once

#include <string>

#include "engine/json.h"

// The text form of every JSON file the program writes (config.cfg, tournament
// files): one line, ", " between items, ": " after keys, every character outside
// ASCII as \uXXXX (two escapes above U+FFFF), no line break at the end.
std::string to_json_text(const Json& value);
