/*
 * Reads and sets permission bits with stat and chmod, and swaps the process-wide umask until the
 * scope ends.
 */
#include "file_access.h"

#include <sys/stat.h>

unsigned permissions_of(const std::string& path) {
  struct stat info {};
  // A path that cannot be examined gives 0.
  if (::stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 0777;
}

bool make_readable_by_all(const std::string& path) { return ::chmod(path.c_str(), 0644) == 0; }

const char* file_access_unavailable() { return nullptr; }

ScopedUmask::ScopedUmask(unsigned mask) : old_(::umask(static_cast<mode_t>(mask))) {}

ScopedUmask::~ScopedUmask() { ::umask(static_cast<mode_t>(old_)); }
