/*
 * Builds the overlays' JSON from a tournament, as one Json value or as text in parts. Both ways
 * begin with copy_state, which takes what they need under a single lock; after it the tournament
 * is not touched again. A StateWriter made for the one build turns teams into JSON and remembers
 * them with their logo versions, so the parts agree. Sides stay in match order until the
 * scoreboard is written, where `swapped` turns them into blue and red. The text way also compares
 * each schedule entry with the one kept from an earlier build.
 */
#include "web/overlay_state.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/current_match_view.h"
#include "engine/match_picks_view.h"
#include "engine/tournament.h"
#include "engine/up_next.h"
#include "web/json_reply.h"
#include "web/overlay_logos.h"

namespace {

// What the overlays show of a match; its teams are shared with every match
// they play in.
struct MatchCopy {
  std::array<int, 2> scores{0, 0};
  int best_of = 1;
  bool finished = false;
  OverlayScheduleEntry::Teams teams{};  // null where the match has no such side
};

// Sides in match order become the screen's: "blue", "red", or null.
Json screen_side(int side, bool swapped) {
  // Comparing with `swapped` flips the colour: side 0 gives true != false, "blue", when unswapped
  // and true != true, "red", when swapped.
  if (side != 0 && side != 1) return nullptr;
  return (side == 0) != swapped ? "blue" : "red";
}

// The scoreboard's picks and the veto overlay's steps, with the sides as the
// screen has them and the team that took each step.
void add_picks(Json& scoreboard, const MatchPicksView& picks, const OverlayScheduleEntry::Teams& teams,
               bool swapped) {
  Json view = picks.to_json();
  scoreboard["pick"] = picks.next_pick;
  scoreboard["pick_called"] = picks.called;
  for (Json& game : view["games"]) {
    const int winner = game["winner"].get<int>();
    game["winner"] = screen_side(winner, swapped);
    // The sign is tested before the cast, since -1 as std::size_t would be a huge index.
    const bool has_team =
        winner >= 0 && static_cast<std::size_t>(winner) < teams.size() && teams[static_cast<std::size_t>(winner)];
    game["winner_tricode"] = has_team ? teams[static_cast<std::size_t>(winner)]->get_tricode() : "";
  }
  scoreboard["games"] = std::move(view["games"]);
  scoreboard["games_played"] = picks.games.size();
  // Without the return, indexing the null veto with "steps" below would turn it into an object,
  // and the pages would no longer see null.
  if (view["veto"].is_null()) {
    scoreboard["veto"] = nullptr;
    return;
  }
  for (Json& step : view["veto"]["steps"]) {
    const int side = step["side"].is_null() ? -1 : step["side"].get<int>();
    step["side"] = screen_side(side, swapped);
    const bool has_team = side >= 0 && static_cast<std::size_t>(side) < teams.size() && teams[static_cast<std::size_t>(side)];
    step["team"] = has_team ? teams[static_cast<std::size_t>(side)]->get_tricode() : "";
  }
  scoreboard["veto"] = std::move(view["veto"]);
}

struct StateCopy {
  // Each team of the schedule copied once: a team plays many matches.
  std::unordered_map<std::string, std::shared_ptr<const Team>> teams;
  std::vector<MatchCopy> schedule;
  std::optional<MatchPicksView> current_picks;
  std::vector<std::pair<Team, int>> standings;
  long long current_match = 0;
  std::string blank_image;
  Crew crew;
};

StateCopy copy_state(const Tournament& tournament) {
  // Held to the end of the function, so scores, picks and standings come from the same moment.
  auto guard = tournament.lock();
  StateCopy copy;
  copy.current_match = tournament.current_match;
  copy.blank_image = tournament.blank_image;
  copy.crew = tournament.crew;
  copy.schedule.reserve(tournament.schedule.size());
  for (const std::string& match_id : tournament.schedule) {
    const Match& match = tournament.match_record(match_id);
    MatchCopy entry{match.scores, match.best_of, match.finished, {}};
    for (std::size_t side = 0; side < match.teams.size(); ++side) {
      const std::string& team_id = match.teams[side];
      // The first match naming a team copies it and later ones reuse the pointer: two matches of A
      // against B make two copies, not four.
      auto known = copy.teams.find(team_id);
      if (known == copy.teams.end()) {
        known = copy.teams.emplace(team_id, std::make_shared<const Team>(tournament.team_record(team_id))).first;
      }
      if (side < entry.teams.size()) entry.teams[side] = known->second;
    }
    copy.schedule.push_back(std::move(entry));
  }
  const long long shown = shown_match_position(copy.current_match, copy.schedule.size());
  // copy.schedule follows tournament.schedule entry for entry, so `shown` indexes either. For an
  // empty schedule current_picks stays unset.
  if (shown >= 0 && shown < static_cast<long long>(copy.schedule.size())) {
    copy.current_picks =
        MatchPicksView::of(tournament, tournament.match_record(tournament.schedule[static_cast<std::size_t>(shown)]));
  }
  for (const auto& [team_id, points] : tournament.get_standings()) {
    copy.standings.emplace_back(tournament.get_team(team_id), points);
  }
  return copy;
}

// Turns teams into JSON for one build. Its maps have no lock and no expiry, so a writer must stay
// local to that build: kept longer, it would go on giving the first logo version it saw.
class StateWriter {
 public:
  StateWriter(OverlayLogos& logos, std::string blank_image) : logos_(logos), blank_image_(std::move(blank_image)) {}

  // A team shows in many matches: its object is built once per state.
  Json team(const Team& team) const {
    const auto known = teams_.find(team.id);
    // The id alone is not enough: the remembered object is used only when the whole team is equal.
    // It goes back by value, so scoreboard_of can add a score and standings_of drop a key without
    // changing it.
    if (known != teams_.end() && known->second.first == team) return known->second.second;
    Json object = Json::object();
    object["id"] = team.id;
    object["name"] = team.get_name();
    object["tricode"] = team.get_tricode();
    object["logo"] = OverlayLogos::url(team.id, version_for(team.logo_small));
    object["placeholder"] = team.id == PLACEHOLDER_ID;
    teams_.insert_or_assign(team.id, std::pair{team, object});
    return object;
  }

  Json team_at(const OverlayScheduleEntry::Teams& teams, std::size_t side) const {
    return side < teams.size() && teams[side] ? team(*teams[side]) : team(Team());
  }

  // A team shows in many matches: its logo file is looked at once per state.
  const std::string& version_for(const std::string& path) const {
    auto known = versions_.find(path);
    // The reference returned below stays valid while more paths are added, because growing an
    // unordered_map does not move its elements.
    if (known == versions_.end()) known = versions_.emplace(path, logos_.version_for(path, blank_image_)).first;
    return known->second;
  }

 private:
  OverlayLogos& logos_;
  std::string blank_image_;
  mutable std::unordered_map<std::string, std::string> versions_;
  mutable std::unordered_map<std::string, std::pair<Team, Json>> teams_;
};

int score_at(const MatchCopy& match, std::size_t side) {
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
  for (const MatchCopy& entry : copy.schedule) finished.push_back(entry.finished);
  Json up_next = Json::array();
  for (const std::size_t position : up_next_positions(finished, copy.current_match, kUpNextSlots)) {
    const MatchCopy& entry = copy.schedule[position];
    Json match = Json::object();
    match["number"] = position + 1;
    match["best_of"] = entry.best_of;
    match["best_of_text"] = "Best of " + std::to_string(entry.best_of);
    match["teams"] = Json::array({writer.team_at(entry.teams, 0), writer.team_at(entry.teams, 1)});
    up_next.push_back(std::move(match));
  }
  return up_next;
}

Json scoreboard_of(const StateCopy& copy, const StateWriter& writer, bool swapped) {
  // The inputs are those copy_state used, so the position is the same, and past this check
  // current_picks holds a value.
  const long long shown = shown_match_position(copy.current_match, copy.schedule.size());
  if (shown < 0 || shown >= static_cast<long long>(copy.schedule.size())) return nullptr;
  const MatchCopy& current = copy.schedule[static_cast<std::size_t>(shown)];
  Json scoreboard = Json::object();
  scoreboard["number"] = shown + 1;
  scoreboard["best_of"] = current.best_of;
  scoreboard["best_of_text"] = "Best of " + std::to_string(current.best_of);
  scoreboard["swapped"] = swapped;
  const std::size_t blue = swapped ? 1 : 0;
  // Unswapped, blue is side 0 and red 1 - 0 = 1; swapped, blue is 1 and red 0. Team and score
  // share the index, so they move together.
  for (const auto& [name, side] : {std::pair{"blue", blue}, std::pair{"red", 1 - blue}}) {
    Json entry = writer.team_at(current.teams, side);
    entry["score"] = score_at(current, side);
    scoreboard[name] = std::move(entry);
  }
  add_picks(scoreboard, *copy.current_picks, current.teams, swapped);
  return scoreboard;
}

Json schedule_entry(const MatchCopy& match, std::size_t position, bool current, const StateWriter& writer) {
  Json entry = Json::object();
  entry["number"] = position + 1;
  entry["current"] = current;
  entry["finished"] = match.finished;
  entry["best_of"] = match.best_of;
  entry["teams"] = Json::array({writer.team_at(match.teams, 0), writer.team_at(match.teams, 1)});
  entry["scores"] = Json::array({score_at(match, 0), score_at(match, 1)});
  return entry;
}

bool is_current(const StateCopy& copy, std::size_t position) {
  // This compares with current_match itself, not shown_match_position: when current_match lies
  // outside the schedule no entry is current, even if the scoreboard still shows a match.
  return static_cast<long long>(position) == copy.current_match;
}

Json standings_of(const StateCopy& copy, const StateWriter& writer) {
  Json standings = Json::array();
  for (std::size_t position = 0; position < copy.standings.size(); ++position) {
    const auto& [team, points] = copy.standings[position];
    Json entry = writer.team(team);
    entry.erase("placeholder");
    // The number is the place in the list, so teams level on points still differ: two leaders with
    // 6 points get 1 and 2.
    entry["position"] = position + 1;
    entry["points"] = points;
    standings.push_back(std::move(entry));
  }
  return standings;
}

}  // namespace

Json overlay_state(const Tournament& tournament, bool swapped, OverlayLogos& logos) {
  const StateCopy copy = copy_state(tournament);
  const StateWriter writer(logos, copy.blank_image);
  Json schedule = Json::array();
  for (std::size_t position = 0; position < copy.schedule.size(); ++position) {
    schedule.push_back(schedule_entry(copy.schedule[position], position, is_current(copy, position), writer));
  }
  Json state = Json::object();
  // The parts are set in the order whole() writes them. A part added here also belongs in
  // OverlayStateText, whole() and overlay_state_text.
  state["scoreboard"] = scoreboard_of(copy, writer, swapped);
  state["schedule"] = std::move(schedule);
  state["standings"] = standings_of(copy, writer);
  state["crew"] = crew_state(copy.crew);
  state["up_next"] = up_next_state(copy, writer);
  return state;
}

bool OverlayScheduleEntry::operator==(const OverlayScheduleEntry& other) const {
  // Each build copies its teams afresh, so an unchanged team has a new address and pointers alone
  // would make its entries look changed. Values are compared when pointers differ; a missing side
  // equals only a missing side.
  const auto same_team = [](const std::shared_ptr<const Team>& a, const std::shared_ptr<const Team>& b) {
    return a == b || (a && b && *a == *b);
  };
  return scores == other.scores && best_of == other.best_of && finished == other.finished &&
         current == other.current && same_team(teams[0], other.teams[0]) && same_team(teams[1], other.teams[1]) &&
         logo_versions == other.logo_versions;
}

std::string OverlayStateText::whole() const {
  std::string text;
  // The names and punctuation come to 59 characters, so 64 covers them. Each part must already be
  // JSON text, as it goes in unchanged.
  text.reserve(scoreboard.size() + schedule.size() + standings.size() + crew.size() + up_next.size() + 64);
  text += "{\"scoreboard\":";
  text += scoreboard;
  text += ",\"schedule\":";
  text += schedule;
  text += ",\"standings\":";
  text += standings;
  text += ",\"crew\":";
  text += crew;
  text += ",\"up_next\":";
  text += up_next;
  text += '}';
  return text;
}

OverlayStateText overlay_state_text(const Tournament& tournament, bool swapped, OverlayLogos& logos,
                                    OverlayScheduleTexts& kept) {
  StateCopy copy = copy_state(tournament);
  const StateWriter writer(logos, copy.blank_image);
  OverlayStateText text;
  text.scoreboard = json_text(scoreboard_of(copy, writer, swapped));
  text.standings = json_text(standings_of(copy, writer));
  text.crew = json_text(crew_state(copy.crew));
  text.up_next = json_text(up_next_state(copy, writer));
  std::vector<OverlayScheduleEntry> entries;
  entries.reserve(copy.schedule.size());
  for (std::size_t position = 0; position < copy.schedule.size(); ++position) {
    const MatchCopy& match = copy.schedule[position];
    // Filled in the order of the struct's fields: `finished` and `current` are both bool, so
    // swapping them would still compile.
    OverlayScheduleEntry entry{match.scores, match.best_of, match.finished, is_current(copy, position), match.teams, {}};
    for (std::size_t side = 0; side < 2; ++side) {
      // The writer remembers versions, so the one compared here is the one schedule_entry puts in
      // the logo URL.
      entry.logo_versions[side] = writer.version_for(entry.teams[side] ? entry.teams[side]->logo_small : std::string());
    }
    entries.push_back(std::move(entry));
  }
  // An unchanged entry keeps a text from an earlier build, so what schedule_entry writes must
  // depend only on the position and the fields of OverlayScheduleEntry. A value shown there but
  // not compared would stay stale.
  text.schedule = kept.joined(entries, [&](std::size_t position) {
    return json_text(schedule_entry(copy.schedule[position], position, entries[position].current, writer));
  });
  return text;
}
