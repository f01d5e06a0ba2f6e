#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

// Base64 of the teams' small logos for the read routes. Every reply of
// "/tournament/status" carries every logo; encoding them afresh on each request
// made the replies slow enough to fail under load. A logo is encoded again only
// when its path, size or modification time changed. Shared by the server's
// threads; the lock is a leaf and is never held while a file is read.
class LogoCache {
 public:
  // As Team::get_logo_b64 gives it for a team whose small logo is `path`.
  std::optional<std::string> base64_of(const std::string& path);

 private:
  struct Entry {
    std::uint64_t size = 0;
    timespec modified{};
    std::optional<std::string> base64;
  };
  // Paths of logos no team uses any more are dropped past this many.
  static constexpr std::size_t max_entries = 1024;

  std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
};
