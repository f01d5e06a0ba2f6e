/*
 * Answers from a map keyed by path while a fresh stat shows the same size and modification time;
 * otherwise has the file encoded without the lock and stores the result.
 */
#include "web/logo_cache.h"

#include "base/platform_files.h"
#include "engine/team.h"

namespace {

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

std::optional<std::string> LogoCache::base64_of(const std::string& path) {
  struct stat info {};
  if (path.empty() || stat_path(path, info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) {
    return std::nullopt;
  }
  const auto size = static_cast<std::uint64_t>(info.st_size);
  {
    std::lock_guard guard(mutex_);
    const auto entry = entries_.find(path);
    if (entry != entries_.end() && entry->second.size == size && same_time(entry->second.modified, modification_time_of(info))) {
      return entry->second.base64;
    }
  }
  // The team's own rule reads and encodes it, with its failures.
  Team team;
  team.logo_small = path;
  std::optional<std::string> base64 = team.get_logo_b64();
  std::lock_guard guard(mutex_);
  if (entries_.size() >= max_entries) entries_.clear();
  // Size and time date from before the read, so a file rewritten meanwhile no longer matches at
  // the next call. An empty result is kept too.
  entries_[path] = Entry{size, modification_time_of(info), base64};
  return base64;
}
