#include "app/persistence/tournament_text.h"

#include <utility>

#include "base/json_text.h"
#include "engine/tournament.h"

namespace {

// New keys, each written only when set, so a tournament without them is
// written as before. The countdown is the day's state, like the results.
void add_crew(Json& object, const Crew& crew, bool savestate) {
  if (!crew.casters.empty()) {
    Json casters = Json::array();
    for (const Caster& caster : crew.casters) casters.push_back(caster.to_dict());
    object["casters"] = std::move(casters);
  }
  if (!crew.break_title.empty() || !crew.break_message.empty()) {
    object["break_screen"] = Json{{"title", crew.break_title}, {"message", crew.break_message}};
  }
  if (savestate && crew.countdown.set) object["countdown"] = crew.countdown.to_dict();
}

// Everything after the teams and the matches, in the file's order.
Json rest_of_file(const TournamentFields& fields, bool savestate) {
  Json object = Json::object();
  object["schedule"] = fields.schedule;
  object["default_best_of"] = fields.default_best_of;
  object["placeholder_team"] = fields.placeholder_team.to_dict(false);
  if (savestate) {
    object["current_match"] = fields.current_match;
    Json games = Json::array();
    for (const Game& game : fields.game_history) games.push_back(game.to_dict());
    object["game_history"] = std::move(games);
  }
  Json points = Json::object();
  for (const auto& [result, value] : fields.pts_config) points[result] = value;
  object["pts_config"] = std::move(points);
  if (!fields.pick_pool.empty()) object["pick_pool"] = fields.pick_pool.to_dict();
  if (!fields.default_veto.empty()) object["default_veto"] = fields.default_veto;
  add_crew(object, fields.crew, savestate);
  // Only for an imported tournament, so any other file is written as before.
  if (fields.bracket_source) {
    const BracketSource& source = *fields.bracket_source;
    Json kept = {{"provider", source.provider}, {"code", source.code}, {"follow", source.follow}};
    if (source.report) kept["report"] = true;
    object["bracket_source"] = std::move(kept);
  }
  return object;
}

}  // namespace

// `"key": [record, record, ...]`, each record's text taken from `kept` while the
// record is unchanged; records gone since are forgotten.
template <class Record>
void TournamentText::append_records(std::string& text, const char* key, const auto& records, KeptById<Record>& kept,
                                    bool savestate) {
  KeptById<Record> now;
  text += '"';
  text += key;
  text += "\": [";
  bool first = true;
  for (const auto& [id, record] : records) {
    if constexpr (std::is_same_v<Record, Team>) {
      if (id == PLACEHOLDER_ID) continue;
    }
    auto known = kept.find(id);
    Kept<Record> entry;
    if (known != kept.end() && known->second.record == record) {
      entry = std::move(known->second);
    } else {
      entry = {record, to_json_text(record.to_dict(savestate))};
    }
    if (!first) text += ", ";
    first = false;
    text += entry.text;
    now.insert_or_assign(id, std::move(entry));
  }
  text += ']';
  kept = std::move(now);
}

std::string TournamentText::text_of(const TournamentFields& fields, bool savestate) {
  if (savestate != savestate_) {
    teams_.clear();
    matches_.clear();
    savestate_ = savestate;
  }
  std::string text = "{";
  append_records(text, "teams", fields.teams, teams_, savestate);
  text += ", ";
  append_records(text, "matches", fields.matches, matches_, savestate);
  const std::string rest = to_json_text(rest_of_file(fields, savestate));
  text += ", ";
  text.append(rest, 1);  // its own opening brace dropped; its closing one ends the file
  return text;
}
