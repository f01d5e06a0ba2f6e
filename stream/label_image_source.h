#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

// The file copied for one team image, chosen by the image rule: the team's own
// file when its path names an existing regular file, else the blank image.
struct LabelImageSource {
  std::string_view extension;          // ".mp4" for the team's own video, else ".png"
  const std::string* path = nullptr;   // the team's image or the blank image; null when `failure` is set
  struct stat info {};                 // the chosen file's, when it was chosen
  std::string failure;                 // why the chosen file cannot be read
};

// File name endings copied under the ".mp4" name, compared exactly as written.
bool has_video_extension(std::string_view path);
// The extension of the label copied from a team's own file at `path`.
std::string_view own_image_extension(std::string_view path);

LabelImageSource choose_label_image(const std::string& team_image, const std::string& blank_image);

// Reads the chosen file whole into `bytes`, with its `info` as opened; returns
// why it cannot be read, empty when it was.
std::string read_label_image(const LabelImageSource& source, const std::string& blank_image, std::string& bytes,
                             struct stat& info);
