/*
 * Copies the shown match and its teams under the store lock, then builds their JSON from the copy
 * alone.
 */
#include "web/current_match_copy.h"

#include "engine/tournament.h"

CurrentMatchCopy CurrentMatchCopy::take(const Tournament& tournament) {
  auto guard = tournament.lock();
  const long long size = static_cast<long long>(tournament.schedule.size());
  const long long current = tournament.current_match;
  // The match in play, or the last one once every match is done.
  const long long shown = current >= 0 && current < size ? current : current - 1;
  CurrentMatchCopy copy;
  // With 5 matches and current_match 5, match 4 is shown. An empty schedule at 0 gives -1, so the
  // copy stays empty and view() yields an empty object and an empty array.
  if (shown < 0 || shown >= size) return copy;
  copy.match = tournament.get_match(tournament.schedule[static_cast<std::size_t>(shown)]);
  copy.teams = tournament.get_teams_from_ids(copy.match->teams);
  return copy;
}

Json CurrentMatchCopy::view() const {
  Json teams_json = Json::array();
  for (const Team& team : teams) teams_json.push_back(team.to_dict(true));
  Json view = Json::object();
  view["match"] = match ? match->to_dict(true) : Json::object();
  view["teams"] = std::move(teams_json);
  return view;
}
