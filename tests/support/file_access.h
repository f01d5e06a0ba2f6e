#pragma once

#include <string>

// Who may read a file, in POSIX permission bits: on POSIX the file's own; on
// Windows 0600 when its ACL lets its owner alone in and 0644 when it lets
// others read too (the two states the program makes and repairs).
unsigned permissions_of(const std::string& path);
// As a user leaves a file: 0644, or on Windows an ACL that lets everyone read.
bool make_readable_by_all(const std::string& path);
// Why who may read a file cannot be checked here; null where it can.
const char* file_access_unavailable();

// While it lives, new files get the permissions a umask of `mask` leaves (POSIX;
// Windows files take their folder's ACL, nothing to set).
class ScopedUmask {
 public:
  explicit ScopedUmask(unsigned mask);
  ~ScopedUmask();
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  unsigned old_ = 0;
};
