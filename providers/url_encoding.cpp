/*
 * Escapes text one byte at a time, so a multi-byte character becomes several escapes.
 */
#include "providers/url_encoding.h"

namespace {

bool kept_as_is(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '~';
}

}  // namespace

std::string percent_encode(const std::string& text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size());
  // Read as unsigned so that a high byte gives valid table indexes: 0xC3 yields 12 and 3, written
  // as %C3.
  for (unsigned char c : text) {
    if (kept_as_is(c)) {
      encoded.push_back(static_cast<char>(c));
      continue;
    }
    encoded.push_back('%');
    encoded.push_back(hex[c >> 4]);
    encoded.push_back(hex[c & 0x0F]);
  }
  return encoded;
}
