#pragma once

#include "engine/errors.h"

// A match edit whose team choice is empty: the team lists were rebuilt since the
// match was selected, so there is no team to put on that side.
class NoTeamChosen : public ZentrelError {
 public:
  NoTeamChosen() : ZentrelError("Choose both teams of the match before saving it.") {}
  std::string kind() const override { return "NoTeamChosen"; }
};
