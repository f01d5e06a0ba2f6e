/*
 * Parses JSON text and turns the library's exceptions into messages with a line and column. Blank
 * text is refused first, then the text is parsed once. A syntax error carries its own byte offset,
 * which is converted to a position; any other library exception triggers a second pass that only
 * looks for the offending token.
 */
#include "base/json_syntax.h"

#include <algorithm>

namespace {

bool is_blank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// Continuation bytes have the bit pattern 10xxxxxx; leaving them out of a count makes it a count
// of characters.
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
  // Searching from "parse error" finds the colon that closes the position, with the reason after
  // it.
  const std::size_t colon = text.find(": ", anchor == std::string::npos ? 0 : anchor);
  return colon == std::string::npos ? text : text.substr(colon + 2);
}

// Reads the text again only to learn where the parser gave up: a number too
// large for a double is reported without a position.
class ErrorPosition : public nlohmann::json_sax<Json> {
 public:
  std::size_t end = 0;  // offset (from 1) of the last byte read
  std::string token;

  // Returning true keeps the parser going; the values themselves are ignored.
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t position, const std::string& last_token, const Json::exception&) override {
    end = position;
    token = last_token;
    // Stops the parse, leaving the position and token of the first error.
    return false;
  }
};

}  // namespace

std::string json_error_reason(const Json::exception& error) {
  const std::string text = error.what();
  const std::size_t prefix_end = text.find("] ");
  // Text without the expected prefix is returned unchanged, so no message is lost.
  if (text.rfind("[json.exception.", 0) != 0 || prefix_end == std::string::npos) return text;
  return text.substr(prefix_end + 2);
}

Json parse_json_text(const std::string& text) {
  if (is_blank(text)) throw JsonSyntaxError("the file is empty");
  try {
    return Json::parse(text);
  } catch (const Json::parse_error& error) {
    // This handler must precede the general one, because parse_error derives from Json::exception.
    throw JsonSyntaxError("syntax error at " + position_of(text, error.byte) + ": " + reason_of(error));
  } catch (const Json::exception& error) {
    ErrorPosition found;
    Json::sax_parse(text, &found);
    // Without a token, or with one longer than the bytes read, the subtraction below would give no
    // usable start, so the library's own reason is used.
    if (found.token.empty() || found.end < found.token.size()) throw JsonSyntaxError(json_error_reason(error));
    // Steps back from the token's last byte to its first: in "[1e999]" the token ends at byte 6
    // and has 5 characters, so it starts at byte 2, column 2.
    throw JsonSyntaxError("number out of range at " + position_of(text, found.end - found.token.size() + 1) + ": " +
                          found.token + " is too large");
  }
}
