/*
 * Writes a JSON value by walking it depth first and appending to a single string. Object keys and
 * string values share one path: UTF-8 is decoded to code points, and each is appended either as
 * plain ASCII or as an escape. Malformed bytes become U+FFFD, whereas the library's default dump()
 * would throw on them.
 */
#include "base/json_text.h"

#include <cstdint>
#include <cstdio>
#include <optional>

namespace {

constexpr char32_t replacement_character = 0xFFFD;

void append_escape(std::string& out, unsigned unit) {
  // Holds a backslash, the u, four hex digits and the terminator, 7 bytes in all; `unit` must
  // therefore not exceed 0xFFFF.
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "\\u%04x", unit);
  out += buffer;
}

void append_code_point(std::string& out, char32_t code_point) {
  switch (code_point) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    default:
      break;
  }
  // Control characters and 0x7F fail this test and are escaped below.
  if (code_point >= 0x20 && code_point < 0x7F) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x10000) {
    append_escape(out, static_cast<unsigned>(code_point));
  } else {
    // JSON escapes hold 16 bits, so larger code points become a surrogate pair. For U+1F600 the
    // offset is 0xF600: the upper bits 0x3D give d83d, the lower ten bits 0x200 give de00.
    const char32_t offset = code_point - 0x10000;
    append_escape(out, 0xD800 + static_cast<unsigned>(offset >> 10));
    append_escape(out, 0xDC00 + static_cast<unsigned>(offset & 0x3FF));
  }
}

// Decodes one UTF-8 sequence at text[pos], advancing pos. A malformed sequence
// yields nothing and advances one byte, so the caller can substitute U+FFFD.
std::optional<char32_t> next_code_point(const std::string& text, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  int length = 0;
  char32_t code_point = 0;
  // Smallest code point that needs this many bytes; a lower result means an overlong encoding.
  char32_t minimum = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, code_point = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code_point = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code_point = lead & 0x07, minimum = 0x10000;
  } else {
    ++pos;
    return std::nullopt;
  }
  // A sequence cut off by the end of the text is rejected before its missing bytes are read.
  if (pos + length > text.size()) {
    ++pos;
    return std::nullopt;
  }
  for (int i = 1; i < length; ++i) {
    const auto continuation = static_cast<unsigned char>(text[pos + i]);
    if ((continuation & 0xC0) != 0x80) {
      // Skips only the lead byte, so the byte that broke the sequence is decoded afresh: E2
      // followed by "AB" gives U+FFFD and then both letters.
      ++pos;
      return std::nullopt;
    }
    // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 = 0xE9.
    code_point = (code_point << 6) | (continuation & 0x3F);
  }
  // Rejects overlong forms such as C0 AF, values beyond Unicode's range, and surrogates, which
  // UTF-8 may not encode.
  if (code_point < minimum || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    ++pos;
    return std::nullopt;
  }
  pos += length;
  return code_point;
}

void append_string(std::string& out, const std::string& text) {
  out += '"';
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Every call advances `pos` by at least one byte, even on malformed input, so the loop ends.
    append_code_point(out, next_code_point(text, pos).value_or(replacement_character));
  }
  out += '"';
}

// Calls itself for nested items, so stack use grows with the depth of the value.
void append_value(std::string& out, const Json& value) {
  switch (value.type()) {
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, item] : value.items()) {
        if (!first) out += ", ";
        first = false;
        append_string(out, key);
        out += ": ";
        append_value(out, item);
      }
      out += '}';
      return;
    }
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& item : value) {
        if (!first) out += ", ";
        first = false;
        append_value(out, item);
      }
      out += ']';
      return;
    }
    case Json::value_t::string:
      append_string(out, value.get_ref<const std::string&>());
      return;
    default:
      // Numbers, booleans and null: nlohmann's own text.
      out += value.dump();
      return;
  }
}

}  // namespace

std::string to_json_text(const Json& value) {
  std::string out;
  append_value(out, value);
  return out;
}
