/*
 * Parses JSON text and turns the library's parse errors into JsonSyntaxError messages with a line
 * and column that can be found in an editor.
 */
#include "app/json_syntax.h"

#include <algorithm>

namespace {

bool is_blank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// UTF-8 continuation bytes have the form 10xxxxxx. Skipping them counts a two-byte letter as one
// column.
bool is_utf8_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// nlohmann reports the offset of the offending byte (from 1); operators need a
// line and a column they can find in an editor.
std::string position_of(const std::string& text, std::size_t byte) {
  const std::size_t end = std::min(byte == 0 ? 0 : byte - 1, text.size());
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  const auto characters =
      std::count_if(text.begin() + static_cast<std::ptrdiff_t>(line_start),
                    text.begin() + static_cast<std::ptrdiff_t>(end), [](char c) { return !is_utf8_continuation(c); });
  return "line " + std::to_string(line) + ", column " + std::to_string(characters + 1);
}

// nlohmann's text without its own prefix and position.
std::string reason_of(const Json::parse_error& error) {
  const std::string text = error.what();
  const std::size_t anchor = text.find("parse error");
  // Searching from the anchor skips any earlier colon; without a match the whole text is kept.
  const std::size_t colon = text.find(": ", anchor == std::string::npos ? 0 : anchor);
  return colon == std::string::npos ? text : text.substr(colon + 2);
}

}  // namespace

Json parse_json_text(const std::string& text) {
  if (is_blank(text)) throw JsonSyntaxError("the file is empty");
  try {
    return Json::parse(text);
  } catch (const Json::parse_error& error) {
    throw JsonSyntaxError("syntax error at " + position_of(text, error.byte) + ": " + reason_of(error));
  }
}
