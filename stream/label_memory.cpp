/*
 * Keeps what the label writer last knew of its label files and source pictures, so a later pass
 * can tell from memory whether a file still matches. A pass opens with start_pass, which turns
 * pending folder events into cleared `clean` marks and returns a new pass number. Labels and
 * pictures are then looked up and updated under that number, and end_pass erases the pictures that
 * do not carry it. Re-dating runs apart from this, over a queue of names whose entries are checked
 * against the label table when used.
 */
#include "stream/label_memory.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "base/platform_files.h"
#include "stream/label_file_time.h"

namespace {

// Coarser than any file system's time granularity the labels meet (FAT's is 2 s).
constexpr time_t settle_seconds = 2;
// Memory the writer may hold for source pictures; larger ones are read when copied.
constexpr std::uint64_t max_held_bytes = 64ull << 20;

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

bool FileIdentity::operator==(const FileIdentity& other) const {
  return same_contents_as(other) && same_time(changed, other.changed);
}

bool FileIdentity::same_contents_as(const FileIdentity& other) const {
  return device == other.device && inode == other.inode && size == other.size && same_time(modified, other.modified);
}

bool FileIdentity::settled_at(const timespec& seen) const {
  // Whole seconds only: with a newest time of 101, a look at second 102 is unsettled (103 > 102)
  // and one at 103 is settled.
  return std::max(modified.tv_sec, changed.tv_sec) + settle_seconds <= seen.tv_sec;
}

FileIdentity identity_of(const struct stat& info) {
  return {info.st_dev, info.st_ino, info.st_size, modification_time_of(info), change_time_of(info)};
}

std::uint64_t LabelMemory::start_pass(const std::string& folder, int directory) {
  if (folder != folder_) {
    *this = LabelMemory(watch_folders_);
    folder_ = folder;
  }
  if (watch_folders_ && !watch_) watch_ = std::make_unique<FolderWatch>();
  if (watches_pictures()) {
    // Taken before the check below, since an event may report the label watch gone and set
    // `label_watch_` to -1.
    take_events();
    struct stat info {};
    // A folder deleted and made again under the same path shows here by its device or inode.
    const bool same_folder = stat_of_file(directory, info) == 0 && info.st_dev == folder_device_ && info.st_ino == folder_inode_;
    if (label_watch_ < 0 || !same_folder) {
      all_labels_unclean();
      label_watch_ = watch_->watch(folder_);
      folder_device_ = info.st_dev;
      folder_inode_ = info.st_ino;
    }
  }
  return ++pass_;
}

void LabelMemory::take_events() {
  watch_->take({[this](int watch, std::string_view name, bool renamed_here) {
                  WrittenLabel* written = watch == label_watch_ ? label(name) : nullptr;
                  // A rename the writer made itself uses up one expected event and leaves the mark
                  // alone; once the count is 0, a further one clears it.
                  if (written && renamed_here && written->own_renames > 0) {
                    --written->own_renames;  // the writer's own replace
                  } else if (written) {
                    written->clean = false;
                  }
                  const auto folder = picture_watches_.find(watch);
                  if (folder == picture_watches_.end()) return;
                  // Pictures are keyed by path as written, so the event's bare name is tried
                  // behind each spelling: "pics/" and "a.png" give "pics/a.png".
                  for (const std::string& prefix : folder->second) {
                    const auto picture = pictures_.find(prefix + std::string(name));
                    if (picture != pictures_.end()) picture->second.clean = false;
                  }
                },
                [this](int watch) {
                  if (watch == label_watch_) label_watch_ = -1;
                  if (picture_watches_.erase(watch) == 0) return;
                  for (auto& [path, picture] : pictures_) {
                    if (picture.watch == watch) picture.clean = false;
                  }
                },
                [this] {
                  all_labels_unclean();
                  all_pictures_unclean();
                }});
}

void LabelMemory::all_labels_unclean() {
  for (auto& [name, written] : labels_) {
    written.clean = false;
    // Events still awaited may never arrive now, and a leftover count would excuse somebody else's
    // rename.
    written.own_renames = 0;
  }
}

void LabelMemory::all_pictures_unclean() {
  for (auto& [path, picture] : pictures_) picture.clean = false;
}

void LabelMemory::watch_folder_of(SourcePicture& picture) {
  picture.clean = false;
  if (!watches_pictures()) return;
  if (is_symbolic_link(picture.path)) return;  // its target is elsewhere
  // "pics/a.png" gives the prefix "pics/"; a bare "a.png" gives an empty prefix and watches ".",
  // yet its key is still matched without "./".
  const std::size_t slash = picture.path.rfind('/');
  const std::string prefix = slash == std::string::npos ? std::string() : picture.path.substr(0, slash + 1);
  picture.watch = watch_->watch(prefix.empty() ? std::string(".") : prefix);
  if (picture.watch < 0) return;
  auto& spellings = picture_watches_[picture.watch];
  if (std::find(spellings.begin(), spellings.end(), prefix) == spellings.end()) spellings.push_back(prefix);
  // Set ahead of the read: a change during it leaves an event that clears the mark when events are
  // next taken.
  picture.clean = true;
}

SourcePicture* LabelMemory::find_picture(const std::string& path) {
  const auto entry = pictures_.find(path);
  return entry == pictures_.end() ? nullptr : &entry->second;
}

void LabelMemory::end_pass() {
  for (auto entry = pictures_.begin(); entry != pictures_.end();) {
    if (entry->second.pass == pass_) {
      ++entry;
      continue;
    }
    // Must precede the erase, or `held_bytes_` would go on counting bytes already freed.
    drop_bytes(entry->second);
    entry = pictures_.erase(entry);
  }
}

WrittenLabel* LabelMemory::label(std::string_view name) {
  const auto entry = labels_.find(name);
  return entry == labels_.end() ? nullptr : &entry->second;
}

void LabelMemory::remember(std::string_view name, WrittenLabel label) {
  const auto entry = labels_.find(name);
  // Queues the name only when the stored label was not already waiting for a date, so rewriting a
  // waiting label adds no second entry.
  if (label.redate_from != 0 && (entry == labels_.end() || entry->second.redate_from == 0)) {
    redates_.emplace_back(name);
  }
  if (entry == labels_.end()) {
    labels_.emplace(std::string(name), std::move(label));
  } else {
    entry->second = std::move(label);
  }
}

void LabelMemory::forget(std::string_view name) {
  const auto entry = labels_.find(name);
  // The name may stay in `redates_`; redate and next_redate pass over names without a label.
  if (entry != labels_.end()) labels_.erase(entry);
}

SourcePicture& LabelMemory::picture(const std::string& path) {
  // The reference returned survives later insertions, as unordered_map never moves its elements,
  // but not the picture's erasure in end_pass.
  const auto [entry, added] = pictures_.try_emplace(path);
  if (added) entry->second.path = path;
  return entry->second;
}

// With 60 MiB held, 4 MiB more just fits the 64 MiB limit and 5 MiB does not.
bool LabelMemory::may_hold(std::uint64_t size) const { return held_bytes_ + size <= max_held_bytes; }

void LabelMemory::hold(SourcePicture& picture, std::string bytes) {
  // Takes the picture's old bytes off the total first, so replacing them does not count both.
  drop_bytes(picture);
  held_bytes_ += bytes.size();
  picture.bytes = std::move(bytes);
  picture.held = true;
}

void LabelMemory::drop_bytes(SourcePicture& picture) {
  if (picture.held) held_bytes_ -= picture.bytes.size();
  // Assigning a fresh string gives the buffer back, where clear() would usually keep its capacity.
  picture.bytes = std::string();
  picture.held = false;
}

time_t LabelMemory::redate(const timespec& now) {
  std::vector<std::string> still_due;
  for (std::string& name : redates_) {
    // `this->` is needed because the local variable hides the method of the same name.
    WrittenLabel* label = this->label(name);
    if (!label || label->redate_from == 0) continue;
    if (label->redate_from > now.tv_sec) {
      still_due.push_back(std::move(name));
      continue;
    }
    // Cleared before the file is looked at, so every way out below takes the label off the queue.
    label->redate_from = 0;
    label->settled = false;
    const std::string path = folder_ + name;
    struct stat info {};
    // Compares without the change time, so a file whose change time alone moved is still dated.
    if (stat_link(path, info) != 0 || !identity_of(info).same_contents_as(label->identity)) continue;
    const LabelFileTime time = label_file_time(label->identity.modified.tv_sec, now);
    if (set_path_modification_time(path, time.set ? &*time.set : nullptr) != 0 || stat_link(path, info) != 0) {
      // The file's times are now uncertain, so no record is better than one that may not match.
      forget(name);
      continue;
    }
    // Setting the date moved the file's times; with the old identity the writer's own work would
    // look like an outside change.
    label->identity = identity_of(info);
  }
  redates_ = std::move(still_due);
  return next_redate();
}

time_t LabelMemory::next_redate() const {
  time_t earliest = 0;
  for (const std::string& name : redates_) {
    const auto entry = labels_.find(name);
    if (entry == labels_.end() || entry->second.redate_from == 0) continue;
    // 0 stands for "none yet", so the first waiting label is taken whatever its second: 50 then 40
    // gives 40.
    if (earliest == 0 || entry->second.redate_from < earliest) earliest = entry->second.redate_from;
  }
  return earliest;
}
