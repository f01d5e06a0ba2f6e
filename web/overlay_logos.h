#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

// The teams' small logos as the overlays load them: by URL
// ("/overlay/logo/<team id>?v=<version>"), where the version is a hash of the
// file's content. A browser keeps a versioned logo for good and asks again
// only when the URL changes, that is when the logo's content changed.
// A file is hashed again only when its size or modification time changed.
// Shared by the server's threads; the lock is never held while a file is read.
class OverlayLogos {
 public:
  struct Logo {
    std::string bytes;
    std::string path;  // the file served: the team's logo or the blank image
    std::string version;
  };

  // The version of the logo served for a team whose small logo is `path`:
  // that file's, else (missing, empty, unreadable) the blank image's.
  std::string version_for(const std::string& path, const std::string& blank_image);
  // The bytes served for it. Nothing when neither file can be read.
  std::optional<Logo> load(const std::string& path, const std::string& blank_image);
  // The file's content hash; "" when it is no readable, non-empty regular file.
  std::string version_of(const std::string& path);

  // "/overlay/logo/<team id>?v=<version>", the id percent-encoded.
  static std::string url(const std::string& team_id, const std::string& version);

 private:
  struct Entry {
    std::uint64_t size = 0;
    timespec modified{};
    std::string version;
  };
  static constexpr std::size_t max_entries = 1024;

  std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
};
