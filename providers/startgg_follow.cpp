/*
 * Builds a bracket view from repeated polls of one event while asking for as little as it can. A
 * poll fetches the sets anew but keeps the event and entrants, refetching both when a set names an
 * id they lack. The three are joined into one object for startgg_bracket_view. The mutex is held
 * through the requests too, so a second poll waits until the first has ended.
 */
#include "providers/startgg_follow.h"

#include <set>

#include "engine/errors.h"
#include "providers/provider_json.h"
#include "providers/startgg.h"
#include "providers/startgg_api.h"

namespace {

const std::string FOLLOW_RECORD = "start.gg event";

// The ids of a list of nodes.
std::set<std::string> ids_of(const Json& nodes) {
  std::set<std::string> ids;
  for (const Json& node : nodes) ids.insert(id_text(required_field(node, "id", FOLLOW_RECORD), "id", FOLLOW_RECORD));
  return ids;
}

// A missing phaseGroups list counts as an empty one, so a set with a phase group then asks for a
// refresh. An empty group or an unfilled entrant slot names nothing and is passed over.
bool names_unknown(const std::vector<Json>& sets, const Json& event, const Json& entrants) {
  const std::set<std::string> groups = event.contains("phaseGroups") && event.at("phaseGroups").is_array()
                                           ? ids_of(event.at("phaseGroups"))
                                           : std::set<std::string>{};
  const std::set<std::string> known = ids_of(entrants);
  for (const Json& node : sets) {
    const StartggSet set = startgg_set(node);
    if (!set.phase_group.empty() && groups.count(set.phase_group) == 0) return true;
    for (const auto& entrant : set.entrants) {
      if (entrant && known.count(*entrant) == 0) return true;
    }
  }
  return false;
}

}  // namespace

BracketView StartggFollow::poll(StartggApi& api, const std::string& event_slug) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (slug_ != event_slug) {
    slug_ = event_slug;
    event_ = Json();
    entrants_ = Json();
  }
  try {
    const bool first = event_.is_null();
    if (first) event_ = startgg_event(api, event_slug);
    const std::string event_id = id_text(event_.at("id"), "id", FOLLOW_RECORD);
    const std::vector<Json> sets = startgg_event_sets(api, event_id);
    // Null on the first poll, and also when an earlier poll got the event but failed before the
    // entrants arrived; the kept event then serves again.
    if (entrants_.is_null()) {
      entrants_ = startgg_event_entrants(api, event_id);
    } else if (names_unknown(sets, event_, entrants_)) {
      // A new phase or newly decided slots: once more what the sets now name.
      if (!first) event_ = startgg_event(api, event_slug);
      entrants_ = startgg_event_entrants(api, event_id);
    }
    Json polled = Json::object();
    polled["event"] = event_;
    polled["entrants"] = entrants_;
    polled["sets"] = sets;
    return startgg_bracket_view(polled);
  } catch (const RecordFormatError& error) {
    // Asked afresh next time: what was kept may be what did not fit.
    event_ = Json();
    entrants_ = Json();
    // Other exceptions pass through and leave the kept answers in place for the next poll.
    throw TournamentProviderFail("parse", STARTGG, event_slug, error.what());
  }
}
