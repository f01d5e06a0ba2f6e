#include "web/overlay_state.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/current_match_view.h"
#include "engine/tournament.h"
#include "engine/up_next.h"
#include "web/overlay_logos.h"

namespace {

struct MatchCopy {
  Match match;
  std::vector<Team> teams;
};

struct StateCopy {
  std::vector<MatchCopy> schedule;
  std::vector<std::pair<Team, int>> standings;
  long long current_match = 0;
  std::string blank_image;
  Crew crew;
};

StateCopy copy_state(const Tournament& tournament) {
  auto guard = tournament.lock();
  StateCopy copy;
  copy.current_match = tournament.current_match;
  copy.blank_image = tournament.blank_image;
  copy.crew = tournament.crew;
  for (const std::string& match_id : tournament.schedule) {
    Match match = tournament.get_match(match_id);
    std::vector<Team> teams = tournament.get_teams_from_ids(match.get_team_ids());
    copy.schedule.push_back({std::move(match), std::move(teams)});
  }
  for (const auto& [team_id, points] : tournament.get_standings()) {
    copy.standings.emplace_back(tournament.get_team(team_id), points);
  }
  return copy;
}

class StateWriter {
 public:
  StateWriter(OverlayLogos& logos, std::string blank_image) : logos_(logos), blank_image_(std::move(blank_image)) {}

  Json team(const Team& team) const {
    Json object = Json::object();
    object["id"] = team.id;
    object["name"] = team.get_name();
    object["tricode"] = team.get_tricode();
    object["logo"] = OverlayLogos::url(team.id, version_for(team.logo_small));
    object["placeholder"] = team.id == PLACEHOLDER_ID;
    return object;
  }

  Json team_at(const MatchCopy& copy, std::size_t side) const {
    return side < copy.teams.size() ? team(copy.teams[side]) : team(Team());
  }

 private:
  // A team shows in many matches: its logo file is looked at once per state.
  const std::string& version_for(const std::string& path) const {
    auto known = versions_.find(path);
    if (known == versions_.end()) known = versions_.emplace(path, logos_.version_for(path, blank_image_)).first;
    return known->second;
  }

  OverlayLogos& logos_;
  std::string blank_image_;
  mutable std::unordered_map<std::string, std::string> versions_;
};

int score_at(const Match& match, std::size_t side) {
  return side < match.scores.size() ? match.scores[side] : 0;
}

Json crew_state(const Crew& crew) {
  Json casters = Json::array();
  for (const Caster& caster : crew.casters) {
    casters.push_back(Json{{"name", caster.name}, {"handle", caster.handle}, {"pronouns", caster.pronouns}});
  }
  Json object = Json::object();
  object["casters"] = std::move(casters);
  object["countdown"] = crew.countdown.to_dict();
  object["break_title"] = crew.break_title;
  object["break_message"] = crew.break_message;
  return object;
}

Json up_next_state(const StateCopy& copy, const StateWriter& writer) {
  std::vector<bool> finished;
  for (const MatchCopy& entry : copy.schedule) finished.push_back(entry.match.finished);
  Json up_next = Json::array();
  for (const std::size_t position : up_next_positions(finished, copy.current_match, kUpNextSlots)) {
    const MatchCopy& entry = copy.schedule[position];
    Json match = Json::object();
    match["number"] = position + 1;
    match["best_of"] = entry.match.best_of;
    match["best_of_text"] = "Best of " + std::to_string(entry.match.best_of);
    match["teams"] = Json::array({writer.team_at(entry, 0), writer.team_at(entry, 1)});
    up_next.push_back(std::move(match));
  }
  return up_next;
}

}  // namespace

Json overlay_state(const Tournament& tournament, bool swapped, OverlayLogos& logos) {
  const StateCopy copy = copy_state(tournament);
  const StateWriter writer(logos, copy.blank_image);

  Json scoreboard = nullptr;
  const long long shown = shown_match_position(copy.current_match, copy.schedule.size());
  if (shown >= 0 && shown < static_cast<long long>(copy.schedule.size())) {
    const MatchCopy& current = copy.schedule[static_cast<std::size_t>(shown)];
    scoreboard = Json::object();
    scoreboard["number"] = shown + 1;
    scoreboard["best_of"] = current.match.best_of;
    scoreboard["best_of_text"] = "Best of " + std::to_string(current.match.best_of);
    scoreboard["swapped"] = swapped;
    const std::size_t blue = swapped ? 1 : 0;
    for (const auto& [name, side] : {std::pair{"blue", blue}, std::pair{"red", 1 - blue}}) {
      Json entry = writer.team_at(current, side);
      entry["score"] = score_at(current.match, side);
      scoreboard[name] = std::move(entry);
    }
  }

  Json schedule = Json::array();
  for (std::size_t position = 0; position < copy.schedule.size(); ++position) {
    const MatchCopy& entry = copy.schedule[position];
    Json match = Json::object();
    match["number"] = position + 1;
    match["current"] = static_cast<long long>(position) == copy.current_match;
    match["finished"] = entry.match.finished;
    match["best_of"] = entry.match.best_of;
    match["teams"] = Json::array({writer.team_at(entry, 0), writer.team_at(entry, 1)});
    match["scores"] = Json::array({score_at(entry.match, 0), score_at(entry.match, 1)});
    schedule.push_back(std::move(match));
  }

  Json standings = Json::array();
  for (std::size_t position = 0; position < copy.standings.size(); ++position) {
    const auto& [team, points] = copy.standings[position];
    Json entry = writer.team(team);
    entry.erase("placeholder");
    entry["position"] = position + 1;
    entry["points"] = points;
    standings.push_back(std::move(entry));
  }

  Json state = Json::object();
  state["scoreboard"] = std::move(scoreboard);
  state["schedule"] = std::move(schedule);
  state["standings"] = std::move(standings);
  state["crew"] = crew_state(copy.crew);
  state["up_next"] = up_next_state(copy, writer);
  return state;
}
