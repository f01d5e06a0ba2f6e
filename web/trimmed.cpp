/*
 * Narrows a view from both ends while a predicate matches. The result points into the caller's
 * text and must not outlive it; text that is all white space comes back empty.
 */
#include "web/trimmed.h"

#include <cctype>

namespace {

// The predicate gets an unsigned char because std::isspace is undefined for negative values.
template <typename IsWhite>
std::string_view trimmed_by(std::string_view text, IsWhite is_white) {
  while (!text.empty() && is_white(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && is_white(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string_view trimmed_spaces(std::string_view text) {
  return trimmed_by(text, [](unsigned char c) { return c == ' '; });
}

std::string_view trimmed_blanks(std::string_view text) {
  return trimmed_by(text, [](unsigned char c) { return c == ' ' || c == '\t'; });
}

std::string_view trimmed_white_space(std::string_view text) {
  return trimmed_by(text, [](unsigned char c) { return std::isspace(c) != 0; });
}
