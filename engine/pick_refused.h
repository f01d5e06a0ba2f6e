#pragma once

#include <string>

#include "engine/zentrel_error.h"

// A pick or veto step the rules do not allow; the message says why, for the
// operator and the web's 400.
class PickRefused : public ZentrelError {
 public:
  explicit PickRefused(const std::string& message) : ZentrelError(message) {}
  std::string kind() const override { return "PickRefused"; }
};
