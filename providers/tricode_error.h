#pragma once

#include <string>

#include "engine/errors.h"

// A team name that leaves nothing to build a tricode from (empty, or only spaces
// and stripped brackets and quotes).
class TricodeError : public ZentrelError {
 public:
  explicit TricodeError(const std::string& name)
      : ZentrelError("Cannot make a tricode for the team name \"" + name +
                     "\": it has no letters or other characters to build one from.") {}
  std::string kind() const override { return "TricodeError"; }
};
