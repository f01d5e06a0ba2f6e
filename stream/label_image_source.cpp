#include "stream/label_image_source.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

#include "base/platform_files.h"
#include "stream/unique_fd.h"

namespace {

constexpr std::array<std::string_view, 4> video_extensions{".mkv", ".mov", ".mp4", ".avi"};
constexpr std::string_view image_extension = ".png";
constexpr std::string_view video_extension = ".mp4";

std::string errno_text(int error) { return std::generic_category().message(error); }

LabelImageSource choose_blank(const std::string& blank_image) {
  LabelImageSource source{image_extension, &blank_image, {}, {}};
  if (stat_path(blank_image, source.info) != 0) {
    source.failure = "cannot read the blank image " + blank_image + ": " + errno_text(errno);
  } else if (!S_ISREG(source.info.st_mode)) {
    source.failure = "the blank image " + blank_image + " is not a regular file";
  }
  if (!source.failure.empty()) source.path = nullptr;
  return source;
}

std::string cannot_read(const LabelImageSource& source, const std::string& blank_image, int error) {
  if (*source.path == blank_image) return "cannot read the blank image " + blank_image + ": " + errno_text(error);
  return "cannot read " + *source.path + ": " + errno_text(error);
}

}  // namespace

bool has_video_extension(std::string_view path) {
  for (std::string_view extension : video_extensions) {
    if (path.ends_with(extension)) return true;
  }
  return false;
}

std::string_view own_image_extension(std::string_view path) {
  return has_video_extension(path) ? video_extension : image_extension;
}

// A path naming anything but a regular file (a folder, a FIFO) is never opened:
// the blank image stands in for it.
LabelImageSource choose_label_image(const std::string& team_image, const std::string& blank_image) {
  if (team_image.empty()) return choose_blank(blank_image);
  LabelImageSource source{own_image_extension(team_image), &team_image, {}, {}};
  if (stat_path(team_image, source.info) == 0 && S_ISREG(source.info.st_mode)) return source;
  return choose_blank(blank_image);
}

// O_NONBLOCK so that a file replaced by a FIFO since it was chosen cannot hang
// the pass. A regular file that cannot be opened is still the team's image: its
// copy fails rather than silently showing the blank image.
std::string read_label_image(const LabelImageSource& source, const std::string& blank_image, std::string& bytes,
                             struct stat& info) {
  const UniqueFd file(open_for_reading(*source.path));
  if (!file) return cannot_read(source, blank_image, errno);
  if (stat_of_file(file.get(), info) != 0) return cannot_read(source, blank_image, errno);
  if (!S_ISREG(info.st_mode)) return cannot_read(source, blank_image, EINVAL);
  bytes.resize(static_cast<std::size_t>(info.st_size));
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t count = ::read(file.get(), bytes.data() + got, bytes.size() - got);
    if (count == 0) break;  // the file shrank
    if (count < 0) {
      if (errno == EINTR) continue;
      return "cannot read the image: " + errno_text(errno);
    }
    got += static_cast<std::size_t>(count);
  }
  bytes.resize(got);
  return {};
}
