/*
 * Builds the status bar's line about following from a FollowStatus and the current moment, putting
 * the service's name and state first, then the update's age where it matters, then the count of
 * differences.
 */
#include "app/imports/follow_status.h"

namespace {

std::string update_age(const FollowStatus& status, std::chrono::steady_clock::time_point now) {
  if (!status.last_update) return "no update yet";
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - *status.last_update).count();
  // A `last_update` later than `now` counts as 0 s. 119 s is still told in seconds; from 120 s on
  // whole minutes are shown, so 179 s reads "2 min".
  if (seconds < 120) return "last update " + std::to_string(seconds < 0 ? 0 : seconds) + " s ago";
  return "last update " + std::to_string(seconds / 60) + " min ago";
}

std::string differences_text(int count) {
  if (count == 0) return "";
  return "; " + std::to_string(count) + (count == 1 ? " difference" : " differences");
}

}  // namespace

std::string follow_status_text(const FollowStatus& status, std::chrono::steady_clock::time_point now) {
  switch (status.state) {
    case FollowStatus::State::none:
      return "";
    case FollowStatus::State::off:
      return status.service + ": not followed" + differences_text(status.differences);
    case FollowStatus::State::followed:
      return status.service + ": followed, " + update_age(status, now) + differences_text(status.differences);
    case FollowStatus::State::failed:
      return status.service + ": update failed (" + status.error + "), " + update_age(status, now) +
             differences_text(status.differences);
  }
  // Each enumerator returns above, so only a value outside the enumeration gets here.
  return "";
}
