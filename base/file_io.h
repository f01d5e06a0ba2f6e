#pragma once

#include <optional>
#include <string>

// Whole-file reads and writes for the program's own files (config.cfg, tournament
// files). Paths are native, UTF-8 encoded.

// The file's bytes. Throws FileReadError saying why (missing, a folder, ...).
std::string read_whole_file(const std::string& path);

// Replaces the file with `bytes` atomically: a temporary file in the same folder
// is written, synced and renamed over the target, so a failure at any point
// leaves the previous file intact. `owner_only` makes the file readable by its
// owner alone (it holds a secret). Throws FileWriteError.
void write_file_atomically(const std::string& path, const std::string& bytes, bool owner_only = false);

// Takes every permission of group and others from an existing file that holds a
// secret. Returns a line for the log (naming the file, never its content) when
// others had any, nothing when it was its owner's alone. Throws FileWriteError
// when the mode cannot be changed.
std::optional<std::string> restrict_to_owner(const std::string& path);

// The bytes of a regular file (following symbolic links), or nothing when there
// is none or it cannot be read: for files that may well be absent, such as logos.
std::optional<std::string> read_regular_file(const std::string& path);

// True when anything (file, folder, link) has that name.
bool path_exists(const std::string& path);

// True for an existing regular file (following symbolic links).
bool is_regular_file(const std::string& path);
