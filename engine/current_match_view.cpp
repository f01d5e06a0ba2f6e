#include "engine/current_match_view.h"

#include "engine/tournament.h"

long long shown_match_position(long long current_match, std::size_t schedule_length) {
  return current_match < static_cast<long long>(schedule_length) ? current_match : current_match - 1;
}

CurrentMatchView CurrentMatchView::take(const Tournament& tournament) {
  auto guard = tournament.lock();
  const long long shown = shown_match_position(tournament.current_match, tournament.schedule.size());
  CurrentMatchView view;
  if (shown < 0 || shown >= static_cast<long long>(tournament.schedule.size())) return view;
  view.match = tournament.get_match(tournament.schedule[static_cast<std::size_t>(shown)]);
  view.teams = tournament.get_teams_from_ids(view.match->teams);
  MatchPicksView picks = MatchPicksView::of(tournament, *view.match);
  if (picks.in_use) view.picks = std::move(picks);
  return view;
}

Json CurrentMatchView::to_json() const {
  Json teams_json = Json::array();
  for (const Team& team : teams) teams_json.push_back(team.to_dict(true));
  Json view = Json::object();
  view["match"] = match ? match->to_dict(true) : Json::object();
  view["teams"] = std::move(teams_json);
  if (picks) view["picks"] = picks->to_json();
  return view;
}
