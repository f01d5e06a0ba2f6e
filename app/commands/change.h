#pragma once

#include <cstdint>
#include <string>

#include "app/commands/command_completion.h"
#include "app/commands/control_state.h"
#include "app/commands/stale_views.h"

// What one command of the tournament service did, as everything after it needs
// to know: the after-change pipeline publishes `allowed` and `generation`, asks
// for a label pass and a recovery copy by `stale`, and hands the whole value to
// its observers (the window, live events). `done` tells when all of that has
// finished (see CommandCompletion).
struct Change {
  std::string command;  // the command's name, as the log and observers show it
  StaleViews stale = StaleViews::none;
  // False for a command that only shows the same data again (a refresh).
  bool tournament_changed = false;
  CommandsAllowed allowed;       // the result commands allowed after it
  std::uint64_t generation = 0;  // the tournament's generation after it
  CommandCompletion done;        // set by the pipeline
};
