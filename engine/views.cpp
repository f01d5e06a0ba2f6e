/*
 * Builds the JSON views of the schedule and the standings. A match is first reduced to a
 * ReadableMatch, with team names in place of ids, and then to the texts of its entry. The schedule
 * and standings methods hold the store lock meanwhile, so names, scores and points come from one
 * state.
 */
#include "engine/current_match_view.h"
#include "engine/errors.h"
#include "engine/readable_match.h"
#include "engine/tournament.h"

ReadableMatch ReadableMatch::of(const Tournament& tournament, const Match& match) {
  ReadableMatch readable;
  for (std::size_t side = 0; side < match.teams.size(); ++side) {
    // The lookup comes before the bounds check, so an unknown id throws even for a team beyond the
    // available sides.
    const Team& team = tournament.team_record(match.teams[side]);
    if (side < readable.sides.size()) readable.sides[side] = team.get_name();
  }
  readable.scores = match.scores;
  readable.finished = match.finished;
  readable.in_progress = match.in_progress;
  readable.winner = match.winner;
  return readable;
}

Json readable_schedule_entry(const ReadableMatch& match) {
  Json entry = Json::object();
  entry["teams"] = match.sides[0] + " vs " + match.sides[1];
  entry["scores"] = std::to_string(match.scores[0]) + " - " + std::to_string(match.scores[1]);
  entry["status"] = "Not Started";
  entry["winner"] = "";
  // Finished wins when both flags are set.
  if (match.finished) {
    entry["status"] = "Finished";
    // Winner 1 gives the second side's name; a finished match with any value but 0 or 1 reads as a
    // tie.
    const bool decided = match.winner == 0 || match.winner == 1;
    entry["winner"] = decided ? match.sides[static_cast<std::size_t>(match.winner)] : std::string("Tie");
  } else if (match.in_progress) {
    entry["status"] = "In Progress";
  }
  return entry;
}

Json Tournament::get_schedule_readable() const {
  auto guard = lock();
  Json readable = Json::array();
  for (const std::string& match_id : schedule) {
    readable.push_back(readable_schedule_entry(ReadableMatch::of(*this, match_record(match_id))));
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
