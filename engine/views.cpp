#include "engine/current_match_view.h"
#include "engine/errors.h"
#include "engine/tournament.h"

namespace {

std::string side_name(const std::vector<Team>& sides, std::size_t side) {
  return side < sides.size() ? sides[side].get_name() : std::string();
}

}  // namespace

Json readable_schedule_entry(const Match& match, const std::vector<Team>& sides) {
  Json entry = Json::object();
  entry["teams"] = side_name(sides, 0) + " vs " + side_name(sides, 1);
  entry["scores"] = std::to_string(match.scores[0]) + " - " + std::to_string(match.scores[1]);
  entry["status"] = "Not Started";
  entry["winner"] = "";
  if (match.finished) {
    entry["status"] = "Finished";
    const bool decided = match.winner == 0 || match.winner == 1;
    entry["winner"] = decided ? side_name(sides, static_cast<std::size_t>(match.winner)) : std::string("Tie");
  } else if (match.in_progress) {
    entry["status"] = "In Progress";
  }
  return entry;
}

Json Tournament::get_schedule_readable() const {
  auto guard = lock();
  Json readable = Json::array();
  for (const std::string& match_id : schedule) {
    const Match match = get_match(match_id);
    readable.push_back(readable_schedule_entry(match, get_teams_from_ids(match.teams)));
  }
  return readable;
}

Json Tournament::get_standings_readable() const {
  auto guard = lock();
  Json standings = Json::array();
  for (const auto& [team_id, points] : get_standings()) {
    Json entry = Json::object();
    entry["team"] = get_team(team_id).get_name();
    entry["points"] = points;
    standings.push_back(std::move(entry));
  }
  return standings;
}

Json Tournament::get_schedule_standings_json() const {
  auto guard = lock();
  Json standings = get_standings_readable();  // first: standings that cannot be computed fail as such
  Json view = Json::object();
  view["schedule"] = get_schedule_readable();
  view["standings"] = std::move(standings);
  return view;
}

Json Tournament::get_current_match_data_json() const { return CurrentMatchView::take(*this).to_json(); }
