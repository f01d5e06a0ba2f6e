/*
 * Reads logo files and derives their versions. version_of keeps hashes in a map under the mutex,
 * and version_for falls back to the blank image through it. load follows the same order of files
 * but reads and hashes afresh, without the map; url puts a version into the address a page loads.
 */
#include "web/overlay_logos.h"

#include "base/file_io.h"
#include "base/platform_files.h"

#include <cctype>
#include <cstdio>

namespace {

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// FNV-1a, 64 bits: a logo's identity for caching, not a secret.
std::string content_hash(const std::string& bytes) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : bytes) {
    // char may be signed: without the cast a byte such as 0xE9 would be sign-extended and flip the
    // upper bits of the hash too.
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  // Sixteen zero-padded hex digits and the terminating null.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

bool regular_non_empty(const std::string& path, struct stat& info) {
  return !path.empty() && stat_path(path, info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

}  // namespace

std::string OverlayLogos::version_of(const std::string& path) {
  struct stat info {};
  if (!regular_non_empty(path, info)) return {};
  const auto size = static_cast<std::uint64_t>(info.st_size);
  {
    std::lock_guard guard(mutex_);
    const auto entry = entries_.find(path);
    if (entry != entries_.end() && entry->second.size == size && same_time(entry->second.modified, modification_time_of(info))) {
      return entry->second.version;
    }
  }
  const std::optional<std::string> bytes = read_regular_file(path);
  const std::string version = bytes && !bytes->empty() ? content_hash(*bytes) : std::string();
  std::lock_guard guard(mutex_);
  if (entries_.size() >= max_entries) entries_.clear();
  // An empty version is stored as well, so a file that could not be read is not tried again while
  // its entry stays and its size and time are unchanged.
  entries_[path] = Entry{size, modification_time_of(info), version};
  return version;
}

std::string OverlayLogos::version_for(const std::string& path, const std::string& blank_image) {
  std::string version = version_of(path);
  return version.empty() ? version_of(blank_image) : version;
}

std::optional<OverlayLogos::Logo> OverlayLogos::load(const std::string& path, const std::string& blank_image) {
  for (const std::string& candidate : {path, blank_image}) {
    struct stat info {};
    if (!regular_non_empty(candidate, info)) continue;
    std::optional<std::string> bytes = read_regular_file(candidate);
    if (!bytes || bytes->empty()) continue;
    Logo logo{std::move(*bytes), candidate, {}};
    // Hashed from the very bytes returned rather than asked of version_of, so version and content
    // agree even if the file changes meanwhile.
    logo.version = content_hash(logo.bytes);
    return logo;
  }
  return std::nullopt;
}

std::string OverlayLogos::url(const std::string& team_id, const std::string& version) {
  static const char* const hex = "0123456789ABCDEF";
  std::string url = "/overlay/logo/";
  for (const char c : team_id) {
    // isalnum is undefined for negative values other than EOF, and the shift below needs an
    // unsigned byte.
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '_' || c == '.' || c == '~') {
      url.push_back(c);
    } else {
      url.push_back('%');
      // High half first: a space, 0x20, becomes "%20".
      url.push_back(hex[byte >> 4]);
      url.push_back(hex[byte & 15]);
    }
  }
  return url + "?v=" + version;
}
