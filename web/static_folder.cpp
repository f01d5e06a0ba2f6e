/*
 * Maps a request path to a file below one folder and reads that file whole into the reply. serve()
 * narrows by method, mount, path segments and file type; a step that fails returns false with the
 * response untouched, so the caller can still answer in its own way.
 */
#include "web/static_folder.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "web/content_types.h"

namespace {

constexpr std::string_view kMount = "/static/";
// Browsers ask for it whatever the page names: the program's icon.
constexpr std::string_view kFavicon = "/favicon.ico";
constexpr std::string_view kIconFile = "qorvi.ico";

// Every segment a plain name: no "..", ".", empty or backslash segment can
// reach outside the folder (or be read as an absolute path).
bool is_inside_path(std::string_view relative) {
  // A NUL would end the name early in the system's file calls, so the file opened would not be the
  // one checked.
  if (relative.empty() || relative.find('\0') != std::string_view::npos ||
      relative.find('\\') != std::string_view::npos) {
    return false;
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = relative.find('/', start);
    // For "a/b.png" this takes "a", then "b.png": without a further slash the count is huge and
    // substr() stops at the end.
    const std::string_view segment = relative.substr(start, slash - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

}  // namespace

StaticFolder::StaticFolder(std::string folder) : folder_(std::move(folder)) {}

bool StaticFolder::exists() const {
  // With an error code, a failed lookup reads as false instead of throwing.
  std::error_code error;
  return std::filesystem::is_directory(folder_, error);
}

bool StaticFolder::serve(const WebRequest& request, WebResponse& response) const {
  if (request.method != "GET" && request.method != "HEAD") return false;
  const bool favicon = request.path == kFavicon;
  if (!favicon && request.path.compare(0, kMount.size(), kMount) != 0) return false;
  const std::string_view relative = favicon ? kIconFile : std::string_view(request.path).substr(kMount.size());
  if (!is_inside_path(relative)) return false;
  const std::string file_path = folder_ + "/" + std::string(relative);
  std::error_code error;
  if (!std::filesystem::is_regular_file(file_path, error)) return false;
  std::ifstream file(file_path, std::ios::binary);
  if (!file) return false;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  // An empty file sets the fail bit of `bytes`, not of `file`, so it is still served, with an
  // empty body.
  if (file.bad()) return false;
  response.status = 200;
  response.set_content(bytes.str(), content_type_for(request.path));
  return true;
}
