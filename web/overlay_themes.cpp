/*
 * Turns theme and file names taken from requests into file contents. A name is first checked by
 * its spelling, then by where its real path ends up, which catches links that spelling cannot
 * show. A missing template falls back to the shipped theme, while any other missing file becomes a
 * refusal for the caller to answer. The two folder strings are only read after construction.
 */
#include "web/overlay_themes.h"

#include "base/file_io.h"

#include <cctype>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kLongestName = 64;
constexpr const char* kDefaultTheme = "default";

// Shown on the page and in JSON replies: only the characters a plain name may
// hold, so a refused name cannot smuggle anything into the message.
std::string shown_name(const std::string& name) {
  std::string shown;
  for (const char c : name.substr(0, kLongestName)) {
    shown.push_back(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' ? c : '?');
  }
  return shown;
}

}  // namespace

OverlayThemes::OverlayThemes(std::string themes_folder, std::string shipped_folder)
    : themes_folder_(std::move(themes_folder)), shipped_folder_(std::move(shipped_folder)) {}

bool OverlayThemes::is_plain_name(const std::string& name) {
  // The leading dot rules out "." and ".." as well as hidden files.
  if (name.empty() || name.size() > kLongestName || name.front() == '.') return false;
  for (const char c : name) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                         c == '-' || c == '_';
    if (!allowed) return false;
  }
  return true;
}

std::optional<std::string> OverlayThemes::entry_inside(const std::string& folder, const std::string& name) {
  std::error_code error;
  // The folder is resolved too: if it were itself reached through a link, the parent comparison
  // below would fail for every entry. canonical also reports an error for a path that does not
  // exist.
  const fs::path base = fs::canonical(folder, error);
  if (error) return std::nullopt;
  const fs::path entry = fs::canonical(base / name, error);
  // Only a direct child passes. A link to a sibling entry resolves to the same parent and is
  // accepted; a link to somewhere deeper or outside is not.
  if (error || entry.parent_path() != base) return std::nullopt;
  return entry.string();
}

std::optional<OverlayThemes::Refusal> OverlayThemes::check_theme(const std::string& theme) const {
  if (!is_plain_name(theme)) {
    return Refusal{400, "\"" + shown_name(theme) +
                            "\" is not an overlay theme name: use the name of a folder in overlays/ (letters, digits, "
                            "\".\", \"-\" and \"_\")."};
  }
  const std::optional<std::string> folder = entry_inside(themes_folder_, theme);
  std::error_code error;
  // A plain file bearing the theme's name is answered like a missing theme.
  if (!folder || !fs::is_directory(*folder, error)) {
    return Refusal{404, "There is no overlay theme \"" + theme + "\" in overlays/."};
  }
  return std::nullopt;
}

std::string OverlayThemes::page_template(const std::string& theme, const std::string& page) const {
  const std::string file = page + ".html";
  // Any step that fails here, from the folder to reading the file, drops through to the shipped
  // template.
  if (const auto folder = entry_inside(themes_folder_, theme)) {
    if (const auto entry = entry_inside(*folder, file)) {
      if (auto text = read_regular_file(*entry)) return *text;
    }
  }
  const std::string shipped = shipped_folder_ + "/" + kDefaultTheme + "/" + file;
  if (auto text = read_regular_file(shipped)) return *text;
  throw std::runtime_error("Cannot read the overlay template " + shipped);
}

std::optional<std::string> OverlayThemes::read_file(const std::string& theme, const std::string& name,
                                                    Refusal& refusal) const {
  // `refusal` is written only on the paths that return nothing.
  if (const auto refused = check_theme(theme)) {
    refusal = *refused;
    return std::nullopt;
  }
  if (!is_plain_name(name)) {
    refusal = {400, "\"" + shown_name(name) + "\" is not a file name of an overlay theme."};
    return std::nullopt;
  }
  std::optional<std::string> bytes;
  if (const auto folder = entry_inside(themes_folder_, theme)) {
    if (const auto entry = entry_inside(*folder, name)) bytes = read_regular_file(*entry);
  }
  // One answer covers a missing file, a link that leads out and a file that cannot be read.
  if (!bytes) refusal = {404, "The overlay theme \"" + theme + "\" has no file \"" + name + "\"."};
  return bytes;
}
