#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "stream/unique_fd.h"

// The file copied for one team image, chosen by the image rule: the team's own
// file when its path names an existing regular file, else the blank image.
struct LabelImageSource {
  std::string_view extension;         // ".mp4" for the team's own video, else ".png"
  UniqueFd file;                      // open for reading; invalid when `failure` is set
  std::uint64_t size = 0;             // when it was opened
  std::string failure;                // why the chosen file cannot be read
};

// File name endings copied under the ".mp4" name, compared exactly as written.
bool has_video_extension(std::string_view path);

LabelImageSource open_label_image(const std::string& team_image, const std::string& blank_image);
