/*
 * Cuts white space from both ends and keeps it inside; blank text gives an empty string.
 */
#include "engine/pick_text.h"

std::string trimmed_pick(const std::string& text) {
  const char* space = " \t\r\n\v\f";
  const std::size_t first = text.find_first_not_of(space);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}
