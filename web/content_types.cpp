/*
 * Finds a file's content type by looking up its lower-cased extension in a fixed table.
 */
#include "web/content_types.h"

#include <algorithm>
#include <cctype>

const std::vector<std::pair<std::string, std::string>>& known_content_types() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<std::pair<std::string, std::string>> types = {
      {"png", "image/png"},        {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},      {"gif", "image/gif"},
      {"webp", "image/webp"},      {"bmp", "image/bmp"},
      {"svg", "image/svg+xml"},    {"ico", "image/x-icon"},
      {"css", "text/css"},         {"js", "text/javascript"},
      {"mjs", "text/javascript"},  {"html", "text/html"},
      {"htm", "text/html"},        {"json", "application/json"},
      {"txt", "text/plain"},       {"ui", "application/xml"},
      {"xml", "application/xml"},  {"woff", "font/woff"},
      {"woff2", "font/woff2"},     {"ttf", "font/ttf"},
  };
  return types;
}

std::string content_type_for(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder: "v1.2/readme" has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return "application/octet-stream";
  }
  // Only the text after the last dot counts, so "a.min.JS" gives "js". A name ending in a dot
  // gives an empty extension, which matches no entry.
  std::string extension(path.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& [known, type] : known_content_types()) {
    if (known == extension) return type;
  }
  return "application/octet-stream";
}
