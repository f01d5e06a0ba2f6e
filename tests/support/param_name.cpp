/*
 * Builds the name in one pass over the text's code points, holding each separator back until a
 * kept character follows it.
 */
#include "support/param_name.h"

#include <QString>

#include <cstdio>

std::string param_name(const std::string& text) {
  std::string name;
  bool separated = false;
  for (const char32_t c : QString::fromStdString(text).toStdU32String()) {
    const bool ascii_alnum = (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
    if (c < 0x80 && !ascii_alnum) {
      // Only noted here and written before the next kept character, so no underscore leads or
      // trails: " a - b!" gives "a_b".
      separated = !name.empty();
      continue;
    }
    if (separated) name += '_';
    separated = false;
    if (ascii_alnum) {
      name += static_cast<char>(c);
    } else {
      char spelled[12];
      std::snprintf(spelled, sizeof spelled, "U%04X", static_cast<unsigned>(c));
      name += spelled;
    }
  }
  return name.empty() ? "empty" : name;
}
