#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/match.h"
#include "engine/team.h"

// The JSON text of each entry of the overlays' schedule, kept by position
// from one build of the state to the next. An entry's text is built again only
// when what it is made of changed: its match, its teams, whether it is in play,
// or the version of a team's logo (so a picture replaced on disk shows).
//
// Thread-safe: the events and "/overlay/state" build at once. The lock is a
// leaf and is never held while a text is built.
class OverlayScheduleTexts {
 public:
  struct Entry {
    Match match;
    std::vector<Team> teams;
    bool current = false;
    std::array<std::string, 2> logo_versions;

    bool operator==(const Entry&) const = default;
  };

  // The JSON array of the entries' texts, "[a,b]"; `build` gives the text of
  // the entry at a position whose kept text is stale. Keeps what it returns.
  std::string joined(const std::vector<Entry>& entries, const std::function<std::string(std::size_t)>& build);

 private:
  struct Kept {
    Entry entry;
    std::string text;
  };

  std::mutex mutex_;
  std::vector<std::shared_ptr<const Kept>> kept_;
};
