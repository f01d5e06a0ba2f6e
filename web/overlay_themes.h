#pragma once

#include <optional>
#include <string>

// The overlay themes: one folder per theme in `overlays/` of the data folder,
// holding a stylesheet per page (`scoreboard.css`, ...) and, where the theme
// changes the markup, a mustache template per page (`scoreboard.html`, ...);
// a page without its own template uses the shipped default theme's.
//
// Everything is read from disk on every request, so an edit shows at the
// page's next load. A theme or file name is one plain folder entry: letters,
// digits, ".", "-" and "_", not starting with "." (no "..", "/", "\" or empty
// name); an entry whose real path leaves its folder (a symbolic link out) is
// treated as missing. Safe to use from several threads.
class OverlayThemes {
 public:
  // Why a theme or file is not served: 400 for a name that is no plain name,
  // 404 for one that names nothing inside the folder.
  struct Refusal {
    int status;
    std::string message;
  };

  // `themes_folder`: the data folder's `overlays`; `shipped_folder`: the
  // resource folder's `overlays`, whose `default` theme gives missing templates.
  OverlayThemes(std::string themes_folder, std::string shipped_folder);

  static bool is_plain_name(const std::string& name);

  // The theme's folder, or why there is none.
  std::optional<Refusal> check_theme(const std::string& theme) const;
  // The page template of `theme` (checked first), else the shipped default's.
  // Throws std::runtime_error when neither can be read.
  std::string page_template(const std::string& theme, const std::string& page) const;
  // The bytes of a file of `theme`, or why it is not served.
  std::optional<std::string> read_file(const std::string& theme, const std::string& name, Refusal& refusal) const;

  const std::string& themes_folder() const { return themes_folder_; }

 private:
  // The real path of `name` inside `folder` when it stays inside it.
  static std::optional<std::string> entry_inside(const std::string& folder, const std::string& name);

  std::string themes_folder_;
  std::string shipped_folder_;
};
