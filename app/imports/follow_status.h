#pragma once

#include <chrono>
#include <optional>
#include <string>

// Where following the open tournament's bracket service stands, for the status bar.
struct FollowStatus {
  enum class State {
    none,      // the tournament came from no service that can be followed
    off,       // "Follow <service>" is off
    followed,  // the last poll worked, or none was made yet
    failed,    // the last poll failed; the tournament is left as it was
  };
  State state = State::none;
  std::string service;  // the service's name in texts
  std::optional<std::chrono::steady_clock::time_point> last_update;
  std::string error;  // why the last poll failed
  int differences = 0;

  bool operator==(const FollowStatus&) const = default;
};

// The status bar's text at `now`, e.g. "Challonge: followed, last update 12 s
// ago"; empty for State::none.
std::string follow_status_text(const FollowStatus& status, std::chrono::steady_clock::time_point now);
