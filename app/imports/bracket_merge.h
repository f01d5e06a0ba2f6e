#pragma once

#include <string>
#include <vector>

#include "app/commands/stale_views.h"
#include "providers/bracket_view.h"

class Tournament;

// One way the open tournament and its bracket service disagree, as the operator
// reads it in the differences list and the log.
struct BracketDifference {
  std::string match_id;
  std::string text;  // names the match and says how it differs

  bool operator==(const BracketDifference&) const = default;
};

// What one merge did: the views it left stale (none: nothing changed), what it
// changed for the log, and every difference left as the service shows it now.
struct BracketMerge {
  StaleViews stale = StaleViews::none;
  std::vector<std::string> changes;
  std::vector<BracketDifference> differences;
};

// Brings the service's news into the tournament, never taking anything away:
// - teams the service has and the tournament lacks are added, with tricodes of
//   their own;
// - matches the service added are appended in its order;
// - a match with no games gets the teams the service now knows in place of the
//   placeholder, and the service's result (played off stream) is recorded as an
//   import replays it, the match moved in front of the match on air, so the
//   match on air stays the same;
// - a match with games keeps them: where the service has another result or none,
//   that is a difference, as is a match the service no longer has (kept) and a
//   match whose known teams are not the service's (left alone).
// A match the tournament knows by its earlier id (BracketMatch::earlier_id)
// is that match, not a removed one and an added one.
// `service` is the service's name as texts show it ("Challonge"). A merge that
// throws leaves the tournament as it was.
BracketMerge merge_bracket(Tournament& tournament, const BracketView& view, const std::string& service);
