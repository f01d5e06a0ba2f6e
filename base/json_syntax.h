#pragma once

#include "engine/json.h"

#include <stdexcept>
#include <string>

// Text that is not valid JSON, or holds a number too large for a double. The
// text says where (line and column, counted from 1, columns in characters) and
// what is wrong, or that there is no text.
class JsonSyntaxError : public std::runtime_error {
 public:
  explicit JsonSyntaxError(const std::string& description) : std::runtime_error(description) {}
};

// Parses UTF-8 JSON text; throws JsonSyntaxError, never a library exception.
Json parse_json_text(const std::string& text);

// A library exception's text without its "[json.exception.…]" prefix, for
// messages that name the file at fault.
std::string json_error_reason(const Json::exception& error);
