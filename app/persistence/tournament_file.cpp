/*
 * Turns a tournament into JSON text and back into a live tournament. Saving builds the whole text
 * under the store lock and writes it after the lock is released; loading parses the file, fills a
 * separate tournament through TournamentFileReader and assigns it only when everything has passed.
 * The savestate flag decides whether the state of play goes in beside the setup.
 */
#include "app/persistence/tournament_file.h"

#include "app/startup/app_errors.h"
#include "base/file_io.h"
#include "base/json_syntax.h"
#include "base/json_text.h"
#include "app/persistence/tournament_file_reader.h"
#include "engine/tournament.h"

namespace {

// The size test comes first because the subtraction would wrap for a text shorter than the suffix.
// Case counts: "cup.JSON" does not end with ".json", so save_to writes "cup.JSON.json".
bool ends_with(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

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

// Caller holds the store lock (or a copy of the fields).
Json file_object(const TournamentFields& fields, bool savestate) {
  Json teams = Json::array();
  for (const auto& [id, team] : fields.teams) {
    // The placeholder is stored under its own key below, and the reader skips it if it turns up in
    // this list.
    if (id != PLACEHOLDER_ID) teams.push_back(team.to_dict(savestate));
  }
  Json matches = Json::array();
  for (const auto& [id, match] : fields.matches) matches.push_back(match.to_dict(savestate));
  Json object = Json::object();
  object["teams"] = std::move(teams);
  object["matches"] = std::move(matches);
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
    object["bracket_source"] = {{"provider", source.provider}, {"code", source.code}, {"follow", source.follow}};
  }
  return object;
}

// Read and syntax failures both become a TournamentFileError naming the file, so callers of
// load_from handle one type for either.
Json read_file_json(const std::string& filename) {
  try {
    return parse_json_text(read_whole_file(filename));
  } catch (const FileReadError& error) {
    throw TournamentFileError(filename, error.reason);
  } catch (const JsonSyntaxError& error) {
    throw TournamentFileError(filename, std::string("it is not valid JSON: ") + error.what());
  }
}

}  // namespace

std::string tournament_file_text(const TournamentFields& fields, bool savestate) {
  return to_json_text(file_object(fields, savestate));
}

std::string save_to(const Tournament& tournament, const std::string& filename, bool savestate) {
  const std::string name = ends_with(filename, ".json") ? filename : filename + ".json";
  std::string text;
  {
    // The guard's scope ends before the disk write, so a slow disk does not hold up others waiting
    // for the store.
    auto guard = tournament.lock();
    text = tournament_file_text(tournament, savestate);
  }
  write_file_atomically(name, text);
  return name;
}

void load_from(Tournament& tournament, const std::string& filename) {
  const Json file = read_file_json(filename);
  // Built apart and put in place whole, so a failed load changes nothing.
  Tournament fresh = tournament.snapshot();
  // Clearing the snapshot keeps what the file does not carry, such as the folders and default
  // placeholder. The mapping is emptied as well because read_teams refills it from the file's
  // tricodes; old entries would otherwise remain.
  fresh.clear_everything();
  fresh.mapping.clear();
  TournamentFileReader(filename, file).read_into(fresh);
  tournament = fresh;
}
