#include "providers/faceit_poll_builder.h"

#include <algorithm>
#include <cmath>

#include "engine/errors.h"
#include "engine/tournament.h"
#include "providers/provider_json.h"
#include "providers/tricode.h"

namespace {

const std::string SUBSCRIPTIONS_RECORD = "FACEIT subscriptions";
const std::string BRACKET_RECORD = "FACEIT bracket";
const std::string BYE = "bye";
// Marks a side that no faction has named while a record is being read; bracket_match() replaces it
// before it returns the match.
const std::string UNSET_SLOT;

// A longer series than any real one; a larger "bestOf" would make the replay
// record millions of games.
constexpr double MAX_BEST_OF = 999;
// Scores far beyond any series still compare safely once repaired.
constexpr long long MAX_SCORE = 1'000'000;

// The entries of a list, or the values of an object in its order.
const Json& entries_of(const Json& value, const char* field, const std::string& record) {
  if (!value.is_array() && !value.is_object()) throw RecordFormatError(record, field, "is neither a list nor an object");
  return value;
}

const Json& payload_member(const Json& reply, const char* member, const std::string& record) {
  return required_field(required_field(reply, "payload", record), member, record);
}

// An unusable "bestOf" gives 1 instead of an error: missing, text, 0, 2.5 and 1000 all do. The
// range is checked on the double, so the cast to int cannot overflow.
int best_of_of(const Json& record) {
  const auto found = record.find("bestOf");
  if (found == record.end() || !found->is_number()) return 1;
  const double value = found->get<double>();
  if (value < 1 || value > MAX_BEST_OF || value != std::floor(value)) return 1;
  return static_cast<int>(value);
}

// Numbers and booleans, even 0 and false, count as filled, so they go on to entity_slot() instead
// of passing quietly as an open side.
bool filled(const Json& entity) {
  if (entity.is_null()) return false;
  if (entity.is_string()) return !entity.get_ref<const std::string&>().empty();
  if (entity.is_object() || entity.is_array()) return !entity.empty();
  return true;
}

bool flag_set(const Json& faction, const char* field) {
  const auto found = faction.find(field);
  return found != faction.end() && found->is_boolean() && found->get<bool>();
}

int score_of(const Json& faction) {
  const Json& score = required_field(faction, "score", BRACKET_RECORD);
  if (!score.is_number_integer()) throw RecordFormatError(BRACKET_RECORD, "score", "is not a whole number");
  // Read as unsigned, a score above the signed range would wrap to a negative one.
  if (score.is_number_unsigned()) return static_cast<int>(std::min<unsigned long long>(score.get<unsigned long long>(), MAX_SCORE));
  // A negative score is kept, down to -1000000; the repair of scores comes later, when the result
  // is replayed.
  return static_cast<int>(std::clamp(score.get<long long>(), -MAX_SCORE, MAX_SCORE));
}

// The team's members, by nickname, where the reply lists them; a roster is
// extra, so one the reply leaves out or shapes otherwise is no failure.
std::vector<Player> members_of(const Json& team) {
  std::vector<Player> players;
  const auto members = team.find("members");
  if (members == team.end() || !members->is_array()) return players;
  for (const Json& member : *members) {
    if (!member.is_object()) continue;
    const auto nickname = member.find("nickname");
    if (nickname == member.end() || !nickname->is_string() || nickname->get_ref<const std::string&>().empty()) continue;
    players.push_back({nickname->get<std::string>(), "", ""});
  }
  return players;
}

// True sorts above false, and `finished` is compared first: a finished match (1, 0) comes before
// an ongoing one (0, 1), and that before the rest (0, 0).
bool schedule_order(const Match& a, const Match& b) {
  return std::pair(a.finished, a.in_progress) > std::pair(b.finished, b.in_progress);
}

}  // namespace

void FaceitPollBuilder::add_team(const std::string& id, const std::string& name, std::vector<Player> players) {
  Team team;
  team.id = id;
  team.name = name;
  team.players = std::move(players);
  team.tricode = determine_tricode(name, given_tricodes_);
  given_tricodes_.push_back(team.tricode);
  poll_.teams.set(id, team);
}

void FaceitPollBuilder::add_subscriptions(const Json& subscriptions) {
  const Json& items = payload_member(subscriptions, "items", SUBSCRIPTIONS_RECORD);
  for (const Json& item : entries_of(items, "items", SUBSCRIPTIONS_RECORD)) {
    const Json& team = required_field(item, "team", SUBSCRIPTIONS_RECORD);
    const std::string id = id_text(required_field(team, "id", SUBSCRIPTIONS_RECORD), "id", SUBSCRIPTIONS_RECORD);
    add_team(id, text_value(required_field(team, "name", SUBSCRIPTIONS_RECORD), "name", SUBSCRIPTIONS_RECORD),
             members_of(team));
  }
}

std::string FaceitPollBuilder::entity_slot(const Json& entity) {
  const std::string id = id_text(required_field(entity, "id", BRACKET_RECORD), "id", BRACKET_RECORD);
  // A known id returns before the name is read, so the name from the subscriptions stays and the
  // bracket need not repeat it.
  if (id == BYE || poll_.teams.contains(id)) return id;
  const std::string name = text_value(required_field(entity, "name", BRACKET_RECORD), "name", BRACKET_RECORD);
  if (name != BYE) {
    add_team(id, name);
    return id;
  }
  // A team named "bye" uses up its tricode but is no team: its side is a bye.
  given_tricodes_.push_back(determine_tricode(name, given_tricodes_));
  return BYE;
}

void FaceitPollBuilder::read_faction(const Json& faction, Match& match) {
  const Json& number = required_field(faction, "number", BRACKET_RECORD);
  if (!number.is_number_integer()) throw RecordFormatError(BRACKET_RECORD, "number", "is not a whole number");
  // Compared before any arithmetic: the service may send any whole number.
  if (number != 1 && number != 2) return;  // names no side of the match
  // The service counts sides from 1, the match from 0: number 2 fills teams[1] and scores[1].
  const int side = number == 1 ? 0 : 1;
  const auto slot = static_cast<std::size_t>(side);
  const auto entity = faction.find("entity");
  match.teams[slot] = entity != faction.end() && filled(*entity) ? entity_slot(*entity) : PLACEHOLDER_ID;
  // An unfinished match may come without a "score", which score_of() would refuse.
  if (match.finished) match.scores[slot] = score_of(faction);
  // If both factions carry the flag, the one read last counts.
  if (flag_set(faction, "winner")) match.winner = side;
}

Match FaceitPollBuilder::bracket_match(const Json& record) {
  Match match(id_text(required_field(record, "id", BRACKET_RECORD), "id", BRACKET_RECORD));
  match.best_of = best_of_of(record);
  match.teams = {UNSET_SLOT, UNSET_SLOT};
  const auto status = record.find("status");
  const bool has_status = status != record.end() && status->is_string();
  // The status has to be settled before the factions are read, because read_faction() decides by
  // match.finished whether to take the score. A missing or unknown status leaves both flags false,
  // which makes the match one still to be played.
  match.finished = has_status && *status == "finished";
  match.in_progress = has_status && *status == "ongoing";
  const Json& factions = required_field(record, "factions", BRACKET_RECORD);
  for (const Json& faction : entries_of(factions, "factions", BRACKET_RECORD)) read_faction(faction, match);
  // A side no faction filled is still open.
  for (std::string& slot : match.teams) {
    if (slot == UNSET_SLOT) slot = PLACEHOLDER_ID;
  }
  return match;
}

void FaceitPollBuilder::add_bracket(const Json& bracket) {
  const Json& matches = payload_member(bracket, "matches", BRACKET_RECORD);
  for (const Json& record : entries_of(matches, "matches", BRACKET_RECORD)) {
    Match match = bracket_match(record);
    // Checked after the whole record was read, so a new team drawn against a bye is still added to
    // the teams although its match is dropped.
    const bool bye = std::find(match.teams.begin(), match.teams.end(), BYE) != match.teams.end();
    if (!bye) poll_.matches.push_back(std::move(match));
  }
}

FaceitPoll FaceitPollBuilder::result() const {
  FaceitPoll sorted = poll_;
  // The sort must be stable: matches of the same state keep the order of the brackets, which is
  // the order they get in the schedule and in the replay.
  std::stable_sort(sorted.matches.begin(), sorted.matches.end(), schedule_order);
  return sorted;
}
