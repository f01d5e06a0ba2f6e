#include "stream/label_image_source.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <optional>
#include <system_error>

namespace {

constexpr std::array<std::string_view, 4> video_extensions{".mkv", ".mov", ".mp4", ".avi"};
constexpr std::string_view image_extension = ".png";
constexpr std::string_view video_extension = ".mp4";

std::string errno_text(int error) { return std::generic_category().message(error); }

// O_NONBLOCK so that a path naming a FIFO cannot hang the pass; it is refused
// below as not a regular file.
UniqueFd open_for_reading(const std::string& path) {
  return UniqueFd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
}

// The size of an open regular file; nothing for anything else.
std::optional<std::uint64_t> regular_file_size(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

bool names_regular_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

LabelImageSource open_blank(const std::string& blank_image) {
  LabelImageSource source{image_extension, open_for_reading(blank_image), 0, {}};
  if (!source.file) {
    source.failure = "cannot read the blank image " + blank_image + ": " + errno_text(errno);
  } else if (const auto size = regular_file_size(source.file.get())) {
    source.size = *size;
  } else {
    source.file.reset();
    source.failure = "the blank image " + blank_image + " is not a regular file";
  }
  return source;
}

}  // namespace

bool has_video_extension(std::string_view path) {
  for (std::string_view extension : video_extensions) {
    if (path.ends_with(extension)) return true;
  }
  return false;
}

LabelImageSource open_label_image(const std::string& team_image, const std::string& blank_image) {
  if (team_image.empty()) return open_blank(blank_image);
  const std::string_view extension = has_video_extension(team_image) ? video_extension : image_extension;

  UniqueFd file = open_for_reading(team_image);
  if (file) {
    if (const auto size = regular_file_size(file.get())) return {extension, std::move(file), *size, {}};
    return open_blank(blank_image);
  }
  // A regular file that exists but cannot be opened is still the team's image:
  // its copy fails rather than silently showing the blank image.
  const int error = errno;
  if (names_regular_file(team_image)) {
    return {extension, {}, 0, "cannot read " + team_image + ": " + errno_text(error)};
  }
  return open_blank(blank_image);
}
