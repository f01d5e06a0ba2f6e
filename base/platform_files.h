#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

// The file calls the label writer and the caches make, one set per system
// (platform_files_posix.cpp, platform_files_windows.cpp). Descriptors are the C
// runtime's; a failure returns -1 with errno set, as the POSIX calls do. Paths
// and names are UTF-8.
//
// A folder is held open as a descriptor and files are named inside it: on POSIX
// the *at() calls, so a folder renamed meanwhile keeps being the one written;
// on Windows the folder's handle gives its path at each call. A name may lead
// through a subfolder ("sub/name").

// The folder, for the calls below.
int open_folder(const std::string& path);
// For reading, never through a symbolic link, never blocking on a FIFO.
int open_in_folder(int folder, const std::string& name);
// For writing: created, or emptied when it exists; owner-writable, readable by all.
int create_in_folder(int folder, const std::string& name);
// The entry itself (a link is not followed).
int stat_in_folder(int folder, const std::string& name, struct stat& info);
// An open file's (fstat; on Windows the C runtime's would give each descriptor
// its own device number).
int stat_of_file(int file, struct stat& info);
// Replaces `to` with `from` atomically. On Windows a reader that opened `to`
// without sharing its deletion (OBS) blocks it for a while: a few retries, then
// ReplaceFileW; errno EBUSY when it stays held.
int rename_in_folder(int folder, const std::string& from, const std::string& to);
int remove_in_folder(int folder, const std::string& name);
// Creates the folder `name` in `folder`; errno EEXIST when the name exists.
int make_folder_in(int folder, const std::string& name);
// rename(): replaces `to` when it exists, on Windows too.
int rename_path(const std::string& from, const std::string& to);

// The file a path names, following links.
int stat_path(const std::string& path, struct stat& info);
// The entry a path names (lstat: a link is not followed).
int stat_link(const std::string& path, struct stat& info);
// Sets the modification time of the entry `path` names (not following a link);
// null is now.
int set_path_modification_time(const std::string& path, const timespec* time);
// For reading, following links, never blocking on a FIFO.
int open_for_reading(const std::string& path);
// Reads at `offset`. On Windows it moves the descriptor's position too.
std::ptrdiff_t read_at(int file, char* data, std::size_t size, std::uint64_t offset);
// Sets the modification time; the access time stays.
int set_modification_time(int file, const timespec& time);
int sync_file(int file);
// Owner read and write only, for a file that is about to hold a secret.
int restrict_file_to_owner(int file);
bool is_symbolic_link(const std::string& path);
// 1 when users other than the owner may read the file (POSIX: group or other
// permission bits; Windows: an entry for anyone else in its ACL), 0 when not, -1
// when that cannot be read.
int readable_by_others(const std::string& path);
int restrict_path_to_owner(const std::string& path);

// The times of a stat result (whole seconds on Windows).
timespec modification_time_of(const struct stat& info);
timespec change_time_of(const struct stat& info);
