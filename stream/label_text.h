#pragma once

#include <charconv>
#include <string>
#include <string_view>

// Builders for label file contents, appending to one string per file.

inline void append_number(std::string& out, long long number) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out.append(digits, end);
}

// Every item but the last followed by `separator`, the last by `ending`; an empty
// list gives nothing at all, not even the ending.
template <typename Items>
void append_joined(std::string& out, const Items& items, std::string_view separator, std::string_view ending) {
  auto item = std::begin(items);
  const auto end = std::end(items);
  if (item == end) return;
  while (true) {
    out += *item;
    if (++item == end) break;
    out += separator;
  }
  out += ending;
}

// Each item on a line of its own.
template <typename Items>
void append_lines(std::string& out, const Items& items) {
  for (const auto& item : items) {
    out += item;
    out += '\n';
  }
}
