#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "stream/unique_fd.h"

struct LabelPassFiles;

// The folder that the broadcasting software reads, for one label pass.
//
// Every file is replaced atomically: written to a hidden temporary file beside it
// (".<name>.tmp"), closed, then renamed over it, so a reader sees the old content
// or the new, never a half-written or missing file. The temporary name is fixed
// per label, so one left behind by a killed process is reused and renamed away by
// the next pass. No sync: labels are rebuilt by every pass, they need atomicity,
// not durability. Failures throw LabelPassError and leave no temporary file.
//
// Only files whose bytes differ from the file on disk are replaced; the others
// keep their modification time. The comparison is always with the disk, so a
// file deleted or edited by hand is put right by the next pass. A replaced file
// gets a modification time in a later whole second than the one it had: the
// broadcasting software reloads an image only when the whole seconds differ.
//
// An image source copied a second time within the pass (the blank image, the
// placeholder's icon, the current match's teams) is read into memory once and
// written from there for the rest of the pass. Nothing is kept between passes:
// every pass reads every source, and every label file it compares, afresh.
class LabelFolder {
 public:
  // Creates the folder with its missing parents; a folder that appears meanwhile
  // is no failure.
  // `files`, when given, records what the pass replaced and which picture
  // labels it wrote.
  LabelFolder(const std::string& path, std::string blank_image, LabelPassFiles* files = nullptr);

  void write_text(std::string_view name, std::string_view content);
  // Copies a team image byte for byte by the image rule; `stem` is the file name
  // without its extension.
  void write_image(std::string_view stem, const std::string& team_image);

  // The full path of a file in the folder, for error reports.
  std::string path_of(std::string_view name) const;

 private:
  // A label file as it stands before this pass replaces it.
  struct OnDisk {
    UniqueFd file;  // open for reading when it is a regular file that could be opened
    std::uint64_t size = 0;
    std::optional<timespec> modified;  // none: there was no file
  };
  OnDisk look_at(std::string_view name);
  // Whether the file on disk already holds these bytes (the source's, for a copy).
  bool holds(const OnDisk& disk, std::string_view bytes);
  bool holds_copy_of(const OnDisk& disk, int source, std::uint64_t size);

  void write_bytes(std::string_view name, std::string_view bytes);
  template <typename Fill>
  void replace(std::string_view name, const OnDisk& before, Fill&& fill);
  void write_all(int file, const char* data, std::size_t size, std::string_view name);
  void copy_contents(int source, std::uint64_t size, int target, std::string_view name);
  void copy_by_reading(int source, int target, std::string_view name);
  void read_all(int source, std::uint64_t size, std::string& bytes, std::string_view name);
  [[noreturn]] void fail(std::string_view name, const std::string& reason) const;

  std::string path_;  // ends with '/'
  LabelPassFiles* files_;
  std::string blank_image_;
  UniqueFd directory_;
  std::string name_;       // reused between files
  std::string temp_name_;  // reused between files
  std::vector<char> buffer_;  // copies on file systems that cannot copy in the kernel; comparisons
  std::vector<char> other_buffer_;  // the second side of a file-to-file comparison

  // Image sources by the team's path as given, for this pass only.
  struct RepeatedImage {
    std::string_view extension;
    std::string bytes;
    bool held = false;
  };
  std::unordered_map<std::string, RepeatedImage> images_;
  std::uint64_t held_bytes_ = 0;
};
