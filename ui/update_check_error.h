#pragma once

#include "engine/errors.h"

// The update check could not tell whether a newer version exists: the version
// file or the local config.cfg cannot be read as the check needs them.
class UpdateCheckError : public ZentrelError {
 public:
  explicit UpdateCheckError(const std::string& message) : ZentrelError(message) {}
  std::string kind() const override { return "UpdateCheckError"; }
};
