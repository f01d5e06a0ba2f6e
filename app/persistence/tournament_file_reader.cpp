/*
 * Checks a parsed tournament file and copies it into a cleared tournament, stopping at the first
 * problem. read_into first runs the readers, one per part of the file, and then the checks that
 * compare parts with each other, which need all of them in place. Shared helpers decide what
 * counts as absent, test types and ranges, and build the messages, and fail() is the single way
 * out for a refusal. The target may be half filled when that happens, so the caller must discard
 * it.
 */
#include "app/persistence/tournament_file_reader.h"

#include "app/startup/app_errors.h"
#include "app/startup/folders.h"
#include "base/json_syntax.h"
#include "engine/errors.h"
#include "engine/pick_refused.h"
#include "engine/record_reader.h"
#include "engine/veto.h"
#include "engine/tournament.h"

#include <limits>
#include <set>
#include <utility>

namespace {

constexpr long long INT_MIN_VALUE = std::numeric_limits<int>::min();
constexpr long long INT_MAX_VALUE = std::numeric_limits<int>::max();

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Counts from one for the reader of the message: index 0 gives: entry 1 of "teams".
std::string entry_name(const char* key, std::size_t index) {
  return "entry " + std::to_string(index + 1) + " of " + quoted(key);
}

// Names the entry by its id when it has a readable one, so the operator finds it.
std::string entry_label(const char* key, std::size_t index, const Json& object) {
  std::string label = entry_name(key, index);
  if (object.is_object()) {
    const auto id = object.find("id");
    if (id != object.end() && id->is_string()) label += " (id " + quoted(id->get<std::string>()) + ")";
  }
  return label;
}

}  // namespace

// Keeps only a reference to the JSON, so the caller's object must outlive the reader. The filename
// is stored before the body runs, so fail() can already name it here.
TournamentFileReader::TournamentFileReader(std::string filename, const Json& file)
    : filename_(std::move(filename)), file_(file) {
  if (!file_.is_object()) fail(std::string("it holds JSON ") + file_.type_name() + ", not an object");
}

void TournamentFileReader::fail(const std::string& problem, const std::string& kind) const {
  throw TournamentFileError(filename_, problem, kind);
}

// A record's own error does not know where in the file it stood; this adds list, position and id
// while passing its kind on unchanged. The catch branch needs no return because fail() never
// returns.
template <typename Build>
auto TournamentFileReader::entry(const char* key, std::size_t index, const Json& object, Build build) const {
  try {
    return build(object);
  } catch (const RecordFormatError& error) {
    fail(entry_label(key, index, object) + ": " + error.message(), error.kind());
  }
}

// Order matters: read_picks walks the matches already read, read_schedule must follow
// read_matches, and the three checks at the end rely on everything before them. Reordering could
// make a valid file fail or let a bad one through.
void TournamentFileReader::read_into(Tournament& fresh) const {
  try {
    read_teams(fresh);
    read_placeholder(fresh);
    read_matches(fresh);
    read_schedule(fresh);
    read_numbers(fresh);
    read_game_history(fresh);
    read_points(fresh);
    read_picks(fresh);
    read_crew(fresh);
    read_bracket_source(fresh);
    check_schedule(fresh);
    check_current_match(fresh);
    check_game_history(fresh);
  } catch (const Json::exception& error) {
    // A value the checks above let through is still the file's fault, never a bug report.
    fail(json_error_reason(error));
  }
}

// An explicit null is treated like a missing key, so both lead to the same default in the readers.
const Json* TournamentFileReader::find(const char* key) const {
  const auto found = file_.find(key);
  if (found == file_.end() || found->is_null()) return nullptr;
  return &*found;
}

// Used where an empty container means "not set": {} under "pts_config" keeps the present points
// rule instead of replacing it with an empty one. Other types, even an empty text, are returned
// for the caller to judge.
const Json* TournamentFileReader::find_not_empty(const char* key) const {
  const Json* value = find(key);
  if (value != nullptr && (value->is_array() || value->is_object()) && value->empty()) return nullptr;
  return value;
}

// Absent and null still give nullptr; only a present value of another type is refused, so callers
// can index the result without testing it.
const Json* TournamentFileReader::find_list(const char* key) const {
  const Json* value = find(key);
  if (value != nullptr && !value->is_array()) {
    fail(quoted(key) + " must be a list, but it is " + value->type_name());
  }
  return value;
}

// Accepts only JSON integers, so 3.0 is refused although its value is whole. The minimum is not
// compared for unsigned values, which is enough as long as callers pass a minimum of zero or less.
long long TournamentFileReader::whole_number(const std::string& where, const Json& value, long long minimum,
                                             long long maximum) const {
  if (!value.is_number_integer()) fail(where + " must be a whole number, but it is " + value.dump());
  // Large unsigned values are compared as unsigned, because reading 18446744073709551615 as a long
  // long would give -1 and pass the test. For "default_best_of", 2147483648 is one above the int
  // maximum and is refused before the narrowing cast.
  const bool in_range = value.is_number_unsigned()
                            ? value.get<unsigned long long>() <= static_cast<unsigned long long>(maximum)
                            : value.get<long long>() >= minimum && value.get<long long>() <= maximum;
  if (!in_range) fail(where + " is out of range: " + value.dump());
  return value.get<long long>();
}

void TournamentFileReader::read_teams(Tournament& fresh) const {
  const Json* teams = find_list("teams");
  if (teams == nullptr) return;
  for (std::size_t index = 0; index < teams->size(); ++index) {
    const Team team = entry("teams", index, (*teams)[index], Team::from_dict);
    // The placeholder has its own key and reader, so a copy in this list must not become an
    // ordinary team.
    if (team.id == PLACEHOLDER_ID) continue;
    const std::string id = fresh.add_team(team);
    // Maps the tricode to the id add_team returned, the one the store uses for this team.
    fresh.mapping.set(team.tricode, id);
  }
}

// Without a stored placeholder the tournament's default is copied in and flagged as such; a stored
// one clears the flag, even if its content equals the default.
void TournamentFileReader::read_placeholder(Tournament& fresh) const {
  const Json* stored = find_not_empty("placeholder_team");
  if (stored == nullptr) {
    fresh.placeholder_team = fresh.default_placeholder_team;
    fresh.placeholder_is_default = true;
    return;
  }
  // Works on a copy because the parsed file is const and the logo path may be rewritten. Only a
  // path beginning with "static" is joined to the base folder; others stay as stored.
  Json object = *stored;
  if (object.is_object()) {
    const auto logo = object.find("logo_small");
    // A shipped icon is stored relative to the data folder; make it absolute.
    if (logo != object.end() && logo->is_string() && logo->get_ref<const std::string&>().rfind("static", 0) == 0) {
      *logo = join_path(fresh.base_dir, logo->get<std::string>());
    }
  }
  try {
    fresh.placeholder_team = Team::from_dict(object);
  } catch (const RecordFormatError& error) {
    fail(quoted("placeholder_team") + ": " + error.message(), error.kind());
  }
  fresh.placeholder_is_default = false;
}

void TournamentFileReader::read_matches(Tournament& fresh) const {
  const Json* matches = find_list("matches");
  if (matches == nullptr) return;
  for (std::size_t index = 0; index < matches->size(); ++index) {
    const Json& object = (*matches)[index];
    // The record is parsed before its id is looked up, so a malformed entry is reported with the
    // record's own message.
    const Match match = entry("matches", index, object, Match::from_dict);
    // A fresh id could never be named by the stored schedule.
    if (!object.contains("id") || object.at("id").is_null()) fail(entry_name("matches", index) + " has no \"id\"");
    // The store itself detects the repeated id; its error is rethrown with the entry's position,
    // which the store cannot know.
    try {
      fresh.add_match(match);
    } catch (const MatchScheduleDesync& error) {
      fail(entry_label("matches", index, object) + " repeats a match id that an earlier entry has. " + error.message(),
           error.kind());
    }
  }
}

void TournamentFileReader::read_schedule(Tournament& fresh) const {
  // Drops whatever the schedule holds after the matches were added, so the order comes from the
  // file alone. A file with matches but no schedule therefore ends up empty here and is refused by
  // check_schedule.
  fresh.schedule.clear();
  const Json* schedule = find_list("schedule");
  if (schedule == nullptr) return;
  for (std::size_t index = 0; index < schedule->size(); ++index) {
    const Json& id = (*schedule)[index];
    if (!id.is_string()) fail(entry_name("schedule", index) + " must be a match id (text), but it is " + id.dump());
    fresh.schedule.push_back(id.get<std::string>());
  }
}

void TournamentFileReader::read_numbers(Tournament& fresh) const {
  const Json* best_of = find("default_best_of");
  fresh.default_best_of =
      best_of == nullptr
          ? fresh.default_default_best_of
          : static_cast<int>(whole_number(quoted("default_best_of"), *best_of, INT_MIN_VALUE, INT_MAX_VALUE));
  // The whole long long range is let through here; check_current_match later narrows it to the
  // schedule's length and gives the more telling message.
  const Json* current = find("current_match");
  fresh.current_match = current == nullptr
                            ? 0
                            : whole_number(quoted("current_match"), *current, std::numeric_limits<long long>::min(),
                                           std::numeric_limits<long long>::max());
}

void TournamentFileReader::read_game_history(Tournament& fresh) const {
  const Json* games = find_list("game_history");
  if (games == nullptr) return;
  for (std::size_t index = 0; index < games->size(); ++index) {
    // Whether the game's match exists is left to check_game_history.
    fresh.game_history.push_back(entry("game_history", index, (*games)[index], Game::from_dict));
  }
}

void TournamentFileReader::read_points(Tournament& fresh) const {
  const Json* points = find_not_empty("pts_config");
  if (points == nullptr) return;  // the tournament's points rule stays
  if (!points->is_object()) fail("\"pts_config\" must be an object, but it is " + points->dump());
  // Filled apart and assigned whole, so results the file does not name do not linger from the
  // previous rule.
  PointsConfig rule;
  for (const auto& [result, value] : points->items()) {
    rule.set(result,
             static_cast<int>(whole_number("\"pts_config\" " + quoted(result), value, INT_MIN_VALUE, INT_MAX_VALUE)));
  }
  fresh.pts_config = rule;
}

// A file without them has no pick pool and no default veto (the open one's go).
void TournamentFileReader::read_picks(Tournament& fresh) const {
  fresh.pick_pool = PickPool();
  fresh.default_veto.clear();
  if (const Json* pool = find("pick_pool")) {
    try {
      fresh.pick_pool = PickPool::from_dict(*pool);
    } catch (const RecordFormatError& error) {
      fail(quoted("pick_pool") + ": " + error.message(), error.kind());
    }
  }
  // Match vetoes are checked here rather than in read_matches, so that they and the default veto
  // go through the same parser and error wording.
  for (const auto& [id, match] : fresh.matches) check_veto_format("match " + quoted(id) + "'s \"veto\"", match.veto);
  const Json* veto = find("default_veto");
  if (veto == nullptr) return;
  if (!veto->is_string()) fail("\"default_veto\" must be text, but it is " + veto->dump());
  fresh.default_veto = veto->get<std::string>();
  check_veto_format("\"default_veto\"", fresh.default_veto);
}

// Parses only to see whether the format is accepted; the result is dropped and the text itself is
// what stays stored.
void TournamentFileReader::check_veto_format(const std::string& where, const std::string& format) const {
  try {
    parse_veto_format(format);
  } catch (const PickRefused& error) {
    fail(where + ": " + error.message(), error.kind());
  }
}

void TournamentFileReader::read_bracket_source(Tournament& fresh) const {
  const Json* stored = find("bracket_source");
  if (stored == nullptr) return;
  if (!stored->is_object()) fail("\"bracket_source\" must be an object, but it is " + stored->dump());
  BracketSource source;
  // Both texts are required and must not be empty. The pairs hold pointers into the local source,
  // so one loop can fill either field.
  for (const auto& [key, target] : {std::pair{"provider", &source.provider}, std::pair{"code", &source.code}}) {
    const auto value = stored->find(key);
    if (value == stored->end() || !value->is_string() || value->get_ref<const std::string&>().empty()) {
      fail(std::string("\"bracket_source\" needs a text ") + quoted(key));
    }
    *target = value->get<std::string>();
  }
  // These flags are optional: a missing one keeps the default of BracketSource. The lookup is on
  // the object directly, not through find(), so an explicit null is refused as not being a
  // boolean.
  for (const auto& [key, target] : {std::pair{"follow", &source.follow}, std::pair{"report", &source.report}}) {
    const auto value = stored->find(key);
    if (value == stored->end()) continue;
    if (!value->is_boolean()) {
      fail(std::string("\"bracket_source\" ") + quoted(key) + " must be true or false, but it is " + value->dump());
    }
    *target = value->get<bool>();
  }
  fresh.bracket_source = source;
}

void TournamentFileReader::read_crew(Tournament& fresh) const {
  // Casters, break screen and countdown are independent of each other; a missing one leaves that
  // part of the store as it came in.
  if (const Json* casters = find_list("casters")) {
    for (std::size_t index = 0; index < casters->size(); ++index) {
      fresh.crew.casters.push_back(entry("casters", index, (*casters)[index], Caster::from_dict));
    }
  }
  if (const Json* screen = find("break_screen")) {
    try {
      const RecordReader reader(*screen, "Break screen");
      reader.read("title", fresh.crew.break_title);
      reader.read("message", fresh.crew.break_message);
    } catch (const RecordFormatError& error) {
      fail(quoted("break_screen") + ": " + error.message(), error.kind());
    }
  }
  if (const Json* countdown = find("countdown")) {
    try {
      fresh.crew.countdown = Countdown::from_dict(*countdown);
    } catch (const RecordFormatError& error) {
      fail(quoted("countdown") + ": " + error.message(), error.kind());
    }
  }
}

// The two loops together prove that the schedule is an ordering of exactly the stored matches.
// With matches a and b, [b, a] passes, [a, b, a] fails on the repeat, and [a] passes the first
// loop but fails in the second because b is missing.
void TournamentFileReader::check_schedule(const Tournament& fresh) const {
  std::set<std::string> scheduled;
  for (const std::string& id : fresh.schedule) {
    if (!fresh.matches.contains(id)) fail("\"schedule\" names match " + quoted(id) + ", which is not in \"matches\"");
    if (!scheduled.insert(id).second) fail("\"schedule\" names match " + quoted(id) + " more than once");
  }
  for (const auto& [id, match] : fresh.matches) {
    if (scheduled.count(id) == 0) fail("match " + quoted(id) + " is not in \"schedule\"");
  }
}

// The length itself is allowed, one past the last index: with 3 scheduled matches 0 to 3 pass and
// 4 is refused. An empty schedule allows only 0.
void TournamentFileReader::check_current_match(const Tournament& fresh) const {
  const auto length = static_cast<long long>(fresh.schedule.size());
  if (fresh.current_match < 0 || fresh.current_match > length) {
    fail("\"current_match\" is " + std::to_string(fresh.current_match) + ", but it must lie between 0 and " +
         std::to_string(length) + ", the number of scheduled matches");
  }
}

void TournamentFileReader::check_game_history(const Tournament& fresh) const {
  for (std::size_t index = 0; index < fresh.game_history.size(); ++index) {
    const std::string& match = fresh.game_history[index].match;
    if (!fresh.matches.contains(match)) {
      fail(entry_name("game_history", index) + " is a game of match " + quoted(match) +
           ", which is not in \"matches\"");
    }
  }
}
