#pragma once

#include "engine/zentrel_error.h"

#include <string>

// A file that could not be read whole (missing, a folder, no permission, ...).
class FileReadError : public ZentrelError {
 public:
  FileReadError(const std::string& path, const std::string& reason);
  std::string kind() const override { return "FileReadError"; }
  std::string reason;
};

// A whole-file write that failed; the file on disk is as it was before.
class FileWriteError : public ZentrelError {
 public:
  FileWriteError(const std::string& path, const std::string& reason);
  std::string kind() const override { return "FileWriteError"; }
};
