/*
 * Thin wrappers over POSIX system calls. Results and errno pass straight through, and nothing is
 * retried, an interrupted call included. No state is kept between calls: the caller holds the
 * descriptors and closes them.
 */
#include "base/platform_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

int open_folder(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

int open_in_folder(int folder, const std::string& name) {
  // O_NOFOLLOW guards only the last part of the name: a link there fails the open, while one
  // standing for the subfolder in "sub/name" is still followed.
  return ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

int create_in_folder(int folder, const std::string& name) {
  // The umask is taken off 0666 (022 gives 0644). A file that already exists keeps its mode.
  return ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

int stat_in_folder(int folder, const std::string& name, struct stat& info) {
  return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW);
}

int stat_of_file(int file, struct stat& info) { return ::fstat(file, &info); }

int rename_in_folder(int folder, const std::string& from, const std::string& to) {
  return ::renameat(folder, from.c_str(), folder, to.c_str());
}

// With flags 0 a folder is refused, not removed.
int remove_in_folder(int folder, const std::string& name) { return ::unlinkat(folder, name.c_str(), 0); }

int make_folder_in(int folder, const std::string& name) { return ::mkdirat(folder, name.c_str(), 0777); }

int stat_path(const std::string& path, struct stat& info) { return ::stat(path.c_str(), &info); }

int stat_link(const std::string& path, struct stat& info) { return ::lstat(path.c_str(), &info); }

int set_path_modification_time(const std::string& path, const timespec* time) {
  // Slot 0 is the access time, left alone by UTIME_OMIT; slot 1 is the modification time.
  const timespec times[2] = {{0, UTIME_OMIT}, time ? *time : timespec{0, UTIME_NOW}};
  return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

int rename_path(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()); }

int open_for_reading(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }

std::ptrdiff_t read_at(int file, char* data, std::size_t size, std::uint64_t offset) {
  // May return fewer bytes than asked, and 0 at the end; the descriptor's position does not move.
  return ::pread(file, data, size, static_cast<off_t>(offset));
}

int set_modification_time(int file, const timespec& time) {
  const timespec times[2] = {{0, UTIME_OMIT}, time};
  return ::futimens(file, times);
}

int sync_file(int file) { return ::fsync(file); }

int restrict_file_to_owner(int file) { return ::fchmod(file, S_IRUSR | S_IWUSR); }

bool is_symbolic_link(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

int readable_by_others(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return -1;
  return (info.st_mode & (S_IRWXG | S_IRWXO)) != 0 ? 1 : 0;
}

int restrict_path_to_owner(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return -1;
  // Keeps the owner's own bits and drops the rest: 0755 becomes 0700, 0644 becomes 0600.
  return ::chmod(path.c_str(), info.st_mode & S_IRWXU);
}

timespec modification_time_of(const struct stat& info) { return info.st_mtim; }

timespec change_time_of(const struct stat& info) { return info.st_ctim; }
