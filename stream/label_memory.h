#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "stream/folder_watch.h"

// What a file was like when the label writer last looked: a file replaced,
// edited or touched since has another identity.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};  // also moves when a file is edited and its time put back

  bool operator==(const FileIdentity& other) const;
  // The same file with the same bytes' size and time, whatever its change time.
  bool same_contents_as(const FileIdentity& other) const;
  // Whether a later change is sure to show in the identity: a file changed again
  // within the file system's time granularity of its last change may keep its
  // times, so an identity taken that soon after is checked against the bytes.
  bool settled_at(const timespec& seen) const;
};
FileIdentity identity_of(const struct stat& info);

// One label file as the writer left it.
struct WrittenLabel {
  FileIdentity identity;
  bool settled = false;  // identity.settled_at(when it was taken)
  bool picture = false;
  std::string content;   // the text itself, or the hash of the picture copied
  time_t redate_from = 0;  // when set, the second from which it is dated again
  bool clean = false;      // nothing touched it since (the folder is watched)
  int own_renames = 0;     // the writer's own renames onto it whose events are still to come
};

// One source picture (a team's file or the blank image) as last read.
struct SourcePicture {
  std::string path;
  FileIdentity identity;
  bool settled = false;
  bool known = false;     // read at least once
  std::string hash;       // SHA-256 of the bytes
  std::string bytes;      // empty unless held
  bool held = false;
  std::uint64_t pass = 0;  // the last pass that checked it
  bool clean = false;      // nothing touched it since it was read (its folder is watched)
  int watch = -1;
};

// What the label writer wrote into its label folder and the source pictures it
// read, kept from pass to pass so that a pass compares in memory. Only the label
// writer's passes and its re-dating touch it, under the writer lock.
//
// With `watch_folders` it watches the label folder and the source pictures'
// folders (FolderWatch): a label or picture nothing touched since the writer
// last saw it is `clean` and needs no look at the disk. A watch is placed before
// the files it covers are looked at, so no change can slip in between.
class LabelMemory {
 public:
  explicit LabelMemory(bool watch_folders = true) : watch_folders_(watch_folders) {}

  // Starts a pass over `folder`, open as `directory`: a memory of another folder
  // is dropped.
  std::uint64_t start_pass(const std::string& folder, int directory);
  // Whether the `clean` marks of labels and pictures can be trusted.
  bool watches_labels() const { return label_watch_ >= 0; }
  bool watches_pictures() const { return watch_ && watch_->working(); }
  // Drops pictures the pass that just ended (whole) did not use.
  void end_pass();

  WrittenLabel* label(std::string_view name);
  void remember(std::string_view name, WrittenLabel label);
  void forget(std::string_view name);

  SourcePicture& picture(const std::string& path);
  SourcePicture* find_picture(const std::string& path);
  // Watches the picture's folder, before it is read.
  void watch_folder_of(SourcePicture& picture);
  // Whether `size` more bytes of pictures may be held in memory.
  bool may_hold(std::uint64_t size) const;
  void hold(SourcePicture& picture, std::string bytes);
  void drop_bytes(SourcePicture& picture);

  // Dates again every label whose second has come (see label_file_time); a
  // file changed behind the writer's back meanwhile is left to the next pass.
  // Returns the earliest second still to come, 0 when none.
  time_t redate(const timespec& now);
  time_t next_redate() const;

 private:
  void take_events();
  void all_labels_unclean();
  void all_pictures_unclean();

  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  std::string folder_;  // ends with '/'
  std::unordered_map<std::string, WrittenLabel, NameHash, std::equal_to<>> labels_;
  std::unordered_map<std::string, SourcePicture> pictures_;
  std::vector<std::string> redates_;  // labels with a `redate_from`
  std::uint64_t held_bytes_ = 0;
  std::uint64_t pass_ = 0;
  bool watch_folders_;
  std::unique_ptr<FolderWatch> watch_;
  int label_watch_ = -1;
  dev_t folder_device_ = 0;
  ino_t folder_inode_ = 0;
  // The picture folders' watches, each with the spellings of its path ("dir/").
  std::unordered_map<int, std::vector<std::string>> picture_watches_;
};
