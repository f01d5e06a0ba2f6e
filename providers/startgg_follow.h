#pragma once

#include <map>
#include <mutex>
#include <string>

#include "engine/json.h"
#include "providers/bracket_view.h"

class StartggApi;

// Follows one start.gg event poll after poll within the shared request budget:
// the first poll asks for the event (its id and phase groups), its sets and its
// entrants; each later poll for the sets only, and for the event and entrants
// again only when a set names a phase group or an entrant the last answers did
// not have. Thread-safe: one poll at a time.
class StartggFollow {
 public:
  // The event's current view; throws as StartggApi does, and
  // TournamentProviderFail ("parse") for a reply not of the expected shape.
  BracketView poll(StartggApi& api, const std::string& event_slug);

 private:
  std::mutex mutex_;
  std::string slug_;  // the event the kept answers are of
  Json event_;        // null until asked
  Json entrants_;     // null until asked
};
