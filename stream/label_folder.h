#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "stream/label_file_replace.h"
#include "stream/label_memory.h"
#include "stream/unique_fd.h"

struct LabelPassFiles;

// The folder that the broadcasting software reads, for one label pass.
//
// Every file is replaced atomically: written to a temporary file of the same name
// in the folder's hidden subfolder ".tmp/", closed, then renamed over it, so a
// reader sees the old content or the new, never a half-written or missing file.
// The temporary name is fixed per label, so one left behind by a killed process
// is reused and renamed away by the next pass. No sync: labels are rebuilt by every pass, they need atomicity,
// not durability. Failures throw LabelPassError and leave no temporary file.
//
// A label a reader holds (OBS on Windows, after the system's own retries) does
// not end the pass: its finished temporary file waits while the other files are
// written, and replace_held() tries it once more. One still held keeps its old
// content whole, is listed in LabelPassFiles::held and is left to the next pass.
//
// Only files whose bytes change are replaced; the others keep their modification
// time. The pass compares with what the writer remembers having written
// (LabelMemory): a file nothing touched since (the folder is watched) costs no
// system call, one whose identity on disk is still the one the writer left costs
// one stat; one it does not know, or that changed behind its back (edited,
// touched, replaced), is compared with the disk and replaced when its bytes
// differ; a deleted one is written again. Replaced files are dated by
// label_file_time.
//
// A source picture is read (and hashed) only when it may have changed: touched
// in its watched folder, or its identity on disk differs from the one the memory
// holds. Its bytes are held in memory up to a limit; larger ones are read again
// when a copy must be written.
class LabelFolder {
 public:
  // Creates the folder with its missing parents; a folder that appears meanwhile
  // is no failure.
  // `files`, when given, records what the pass replaced and which picture
  // labels it wrote.
  // `replace`, when given, stands in for rename_in_folder.
  LabelFolder(const std::string& path, std::string blank_image, LabelMemory& memory, LabelPassFiles* files = nullptr,
              LabelFileReplace replace = {});
  LabelFolder(const LabelFolder&) = delete;
  LabelFolder& operator=(const LabelFolder&) = delete;
  // Removes the temporary files of labels still waiting for a reader (a pass
  // that stopped or failed): the next pass writes them.
  ~LabelFolder();

  void write_text(std::string_view name, std::string_view content);
  // Copies a team image byte for byte by the image rule; `stem` is the file name
  // without its extension.
  void write_image(std::string_view stem, const std::string& team_image);
  // Tries again the labels a reader held; see the class comment.
  void replace_held();
  // After a pass that wrote every file: replace_held(), then forgets the
  // pictures the pass did not use.
  void finish();

  // The full path of a file in the folder, for error reports.
  std::string path_of(std::string_view name) const;

 private:
  // What a label is to hold: a text, or a copy of a source picture.
  struct Content {
    std::string_view text;
    SourcePicture* picture = nullptr;
  };
  // A team image as chosen by the image rule, for this pass.
  struct Chosen {
    std::string_view extension;
    SourcePicture* picture = nullptr;
    std::string failure;
  };

  void put(std::string_view name, const Content& content);
  std::string_view key_of(const Content& content) const;
  std::string_view bytes_of(const Content& content, std::string_view name);
  bool disk_holds(std::string_view name, const Content& content);
  void replace(std::string_view name, std::optional<time_t> previous, const Content& content);
  // `key` as WrittenLabel::content.
  void remember(std::string_view name, const struct stat& info, bool picture, std::string_view key,
                time_t redate_from, bool renamed = false);
  // After the temporary file took the label's name.
  void replaced(std::string_view name, struct stat& info, bool picture, std::string_view key, time_t redate_from);

  const Chosen& choose(const std::string& team_image);
  // Reads the picture afresh; returns why it cannot be read, empty when it was.
  std::string refresh(SourcePicture& picture);

  void write_all(int file, const char* data, std::size_t size, std::string_view name);
  [[noreturn]] void fail(std::string_view name, const std::string& reason) const;

  std::string path_;  // ends with '/'
  LabelPassFiles* files_;
  std::string blank_image_;
  LabelMemory& memory_;
  std::uint64_t pass_;
  timespec started_;  // identities taken in this pass are settled by this time
  UniqueFd directory_;
  std::string name_;       // reused between files
  std::string temp_name_;  // reused between files
  std::vector<char> buffer_;  // comparisons with the disk
  std::unordered_map<std::string, Chosen> chosen_;  // by the team's path as given
  LabelFileReplace replace_;
  // A label whose finished temporary file waits for a reader to let go.
  struct Held {
    std::string name;
    std::string temp_name;
    bool picture = false;
    std::string key;
    time_t redate_from = 0;
    struct stat info {};  // the temporary file's, when the folder is watched
  };
  std::vector<Held> held_;
  // The bytes of the last picture read that the memory does not hold.
  const SourcePicture* unheld_ = nullptr;
  std::string unheld_bytes_;
};
