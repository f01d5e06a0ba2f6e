#pragma once

#include <stdexcept>
#include <string>

// Why a label pass ended early: the label file (or folder) it was working on and
// the reason. A pass never lets this escape to its caller; it is logged.
class LabelPassError : public std::runtime_error {
 public:
  LabelPassError(const std::string& path, const std::string& reason)
      : std::runtime_error(path + ": " + reason), path(path), reason(reason) {}

  std::string path;
  std::string reason;
};
