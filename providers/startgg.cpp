/*
 * Turns a start.gg event into the program's own bracket data. poll_startgg finds the event by its
 * slug, uses its id to fetch the entrants and sets, and packs the raw nodes into one Json.
 * load_from_startgg and startgg_bracket_view read such a poll through the same steps: startgg_team
 * and startgg_set convert the nodes, bracket_order sorts the sets, and result_replay turns a
 * finished set into games to play back. The first fills a Tournament, the second a BracketView.
 * Failed lookups raise TournamentProviderFail, malformed records in a poll RecordFormatError.
 */
#include "providers/startgg.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <set>
#include <tuple>

#include "engine/errors.h"
#include "engine/tournament.h"
#include "providers/imported_teams.h"
#include "providers/provider_json.h"
#include "providers/replay_plan.h"
#include "providers/startgg_api.h"
#include "providers/startgg_logos.h"

namespace {

const std::string SET_RECORD = "start.gg set";
const std::string ENTRANT_RECORD = "start.gg entrant";
const std::string POLL_RECORD = "start.gg event";

// More games than this in one set is no game count the import can replay.
constexpr int kMostGames = 99;
// An entrant with its player and team pictures is about ten objects.
constexpr int kEntrantsPerPage = 96;

const char* const EVENTS_QUERY =
    "query TournamentEvents($slug: String!) { tournament(slug: $slug) { id name events { id name slug } } }";

// group_places ranks the sets by phaseOrder and by the position in the phaseGroups list. Without
// phaseOrder all groups would rank 0 and the list position alone would decide.
const char* const EVENT_QUERY =
    "query EventPhaseGroups($slug: String!) { event(slug: $slug) { id name slug "
    "phaseGroups { id displayIdentifier phase { id phaseOrder } } } }";

// StartggApi::nodes fills in $page and $perPage and reads totalPages and nodes from the reply, so
// a paged query has to keep these names.
const char* const ENTRANTS_QUERY =
    "query EventEntrants($eventId: ID!, $page: Int!, $perPage: Int!) { event(id: $eventId) { "
    "entrants(query: {page: $page, perPage: $perPage}) { pageInfo { total totalPages } "
    "nodes { id name participants { gamerTag user { genderPronoun images { url type } } } team { images { url type } } } } } }";

std::string unknown_text(const std::string& what, const std::string& slug) {
  return "start.gg knows no " + what + " \"" + slug + "\". Check the address or slug (such as tournament/<tournament>/event/<event>).";
}

bool slug_part(const std::string& part) {
  // The lambda takes an unsigned char because std::isalnum is undefined for negative values, which
  // a plain char can hold for non-ASCII text.
  return !part.empty() && std::all_of(part.begin(), part.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_';
  });
}

// Splits at slashes and drops empty pieces, so "/a//b/" gives "a" and "b". When no slash is left,
// find returns npos and min turns it into the path's end; start then passes the size and the loop
// stops.
std::vector<std::string> path_parts(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string text_of(const Json& record, const char* field, const std::string& name) {
  return text_value(required_field(record, field, name), field, name);
}

// Reads the value as a long long and checks the range before narrowing, so the cast to int cannot
// overflow. Negative numbers have to pass, since losers' rounds are below zero.
int whole_number(const Json& value, const char* field, const std::string& record) {
  if (!value.is_number_integer()) throw RecordFormatError(record, field, "is not a whole number");
  const long long number = value.get<long long>();
  if (number < -1'000'000 || number > 1'000'000) throw RecordFormatError(record, field, "is out of range");
  return static_cast<int>(number);
}

// The game count in a slot's standing, when the reply has one.
int slot_games(const Json& slot) {
  // A set that has not been played may lack the standing, its stats or the score at any depth;
  // each gap counts as 0 games, not as an error.
  if (!has_value(slot, "standing")) return 0;
  const Json& standing = slot.at("standing");
  if (!has_value(standing, "stats") || !has_value(standing.at("stats"), "score")) return 0;
  const Json& score = standing.at("stats").at("score");
  if (!has_value(score, "value")) return 0;
  const Json& value = score.at("value");
  if (!value.is_number()) throw RecordFormatError(SET_RECORD, "value", "is not a number");
  const double games = value.get<double>();
  // Checked before the cast, because converting a double beyond int's range is undefined. 99 still
  // passes, 100 throws.
  if (games > kMostGames) throw RecordFormatError(SET_RECORD, "value", "is more games than a set holds");
  return games < 0 ? 0 : static_cast<int>(games);  // a DQ counts -1
}

const Json& list_of(const Json& poll, const char* member) {
  const Json& list = required_field(poll, member, POLL_RECORD);
  if (!list.is_array()) throw RecordFormatError(POLL_RECORD, member, "is not a list");
  return list;
}

void add_teams(Tournament& tournament, const Json& entrants, const Logger& log) {
  std::vector<std::string> given;
  given.reserve(entrants.size());
  for (const Json& entrant : entrants) {
    Team team = startgg_team(entrant);
    if (tournament.teams.find(team.id)) throw RecordFormatError(ENTRANT_RECORD, "id", "is listed twice");
    log.debug("found new team with id " + team.id);
    // The name is copied first, because the call below moves the team away while it also needs the
    // name.
    const std::string name = team.name;
    add_imported_team(tournament, std::move(team), name, given);
  }
}

// Lenient about gaps: an entrant without participants gets an empty roster, and a participant
// without a gamerTag is left out. A participants member that is not a list throws.
std::vector<Player> roster_of(const Json& entrant) {
  std::vector<Player> players;
  if (!has_value(entrant, "participants")) return players;
  const Json& participants = entrant.at("participants");
  if (!participants.is_array()) throw RecordFormatError(ENTRANT_RECORD, "participants", "is not a list");
  for (const Json& participant : participants) {
    if (!participant.is_object() || !has_value(participant, "gamerTag")) continue;
    Player player;
    player.name = text_value(participant.at("gamerTag"), "gamerTag", ENTRANT_RECORD);
    if (has_value(participant, "user") && participant.at("user").is_object()) {
      const Json& user = participant.at("user");
      if (has_value(user, "genderPronoun")) {
        player.pronouns = text_value(user.at("genderPronoun"), "genderPronoun", ENTRANT_RECORD);
      }
      player.picture = startgg_profile_image(user).value_or("");
    }
    players.push_back(std::move(player));
  }
  return players;
}

// Each phase group's place: by its phase's order, then as the event lists them.
std::map<std::string, std::pair<int, std::size_t>> group_places(const Json& event) {
  std::map<std::string, std::pair<int, std::size_t>> places;
  const Json& groups = required_field(event, "phaseGroups", POLL_RECORD);
  // With no groups at all the map stays empty, and bracket_order then sorts by side and round
  // alone.
  if (groups.is_null()) return places;
  if (!groups.is_array()) throw RecordFormatError(POLL_RECORD, "phaseGroups", "is not a list");
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const std::string id = id_text(required_field(groups[i], "id", "start.gg phase group"), "id", "start.gg phase group");
    // Groups without a phase order share rank 0, where their index in the list tells them apart.
    int order = 0;
    if (has_value(groups[i], "phase") && has_value(groups[i].at("phase"), "phaseOrder")) {
      order = whole_number(groups[i].at("phase").at("phaseOrder"), "phaseOrder", "start.gg phase");
    }
    places.emplace(id, std::make_pair(order, i));
  }
  return places;
}

// How far a set has come, as load_from_startgg groups the matches: complete sets are replayed,
// open ones have both entrants, pending ones still miss at least one.
enum class SetStanding { complete, open, pending };

// A set marked completed with an empty slot counts as pending. result_replay depends on this,
// since it dereferences both entrants unchecked.
SetStanding standing_of(const StartggSet& set) {
  const bool both_known = set.entrants[0] && set.entrants[1];
  if (set.completed() && both_known) return SetStanding::complete;
  return both_known ? SetStanding::open : SetStanding::pending;
}

// Sets in bracket order: phase, phase group, then winners' rounds, losers'
// rounds, the grand final and its reset; the service's order within a round.
std::vector<StartggSet> bracket_order(std::vector<StartggSet> sets, const Json& event) {
  const auto places = group_places(event);
  auto key = [&places](const StartggSet& set) {
    const auto place = places.find(set.phase_group);
    // Sets of an unlisted group, or of none, go last: whole_number caps a phase order at
    // 1,000,000, well below INT32_MAX. They all share this pair, so side and round order them
    // among themselves.
    const auto group = place == places.end() ? std::make_pair(INT32_MAX, places.size()) : place->second;
    // The grand final is tested first because its round is positive like a winners' round. Rounds
    // then compare by distance from zero: 1, 2, -1, -2, and a grand final of round 3 sort in just
    // that order.
    const int side = set.grand_final() ? 2 : set.round < 0 ? 1 : 0;
    return std::make_tuple(group.first, group.second, side, set.round < 0 ? -set.round : set.round);
  };
  // The sort has to be stable: sets of one round have equal keys, and their order in the service's
  // list must survive.
  std::stable_sort(sets.begin(), sets.end(),
                   [&key](const StartggSet& a, const StartggSet& b) { return key(a) < key(b); });
  return sets;
}

// Two undecided slots are equal too, so the first test lets them pass and only a real entrant
// named twice throws.
void check_slots(const StartggSet& set) {
  if (set.entrants[0] && set.entrants[0] == set.entrants[1]) {
    throw RecordFormatError(SET_RECORD, "slots", "names one entrant on both sides");
  }
}

// Call it only for a set that standing_of reports as complete; both entrants must be known.
ReplayPlan result_replay(const StartggSet& set) {
  ReplayPlan plan;
  // A winner id that matches neither entrant counts as no winner named. The side then defaults to
  // 0, and winner_named tells that it means nothing.
  plan.winner_named = set.winner.has_value() && (*set.winner == *set.entrants[0] || *set.winner == *set.entrants[1]);
  plan.winner_side = plan.winner_named && *set.winner == *set.entrants[1] ? 1 : 0;
  plan.games = set.games;
  const int winner_games = plan.winner_named ? set.games[plan.winner_side] : std::max(set.games[0], set.games[1]);
  // Without a total the length follows from the winner's games: a 3-1 set gives 2 * 3 - 1 = 5, so
  // best of five. A set without game counts would give -1, which max raises to 1.
  plan.best_of = set.total_games ? *set.total_games : std::max(1, 2 * winner_games - 1);
  // Scores that contradict the winner would let games fall to the next match.
  return settled_replay_plan(plan);
}

}  // namespace

// startgg_set reads these fields, and all but the set's id may be absent. Dropping one therefore
// raises no error but leaves a default: without state no set would ever count as complete, and
// without phaseGroup no preview id could be built.
const char* const STARTGG_SET_FIELDS =
    "id fullRoundText round totalGames winnerId state phaseGroup { id } "
    "slots { entrant { id } standing { stats { score { value } } } }";

// rfind with position 0 tests the beginning of the text only, so "Grand Final Reset" matches and
// "Losers Final" does not.
bool StartggSet::grand_final() const { return round_text.rfind("Grand Final", 0) == 0; }

StartggSlug startgg_slug(const std::string& typed) {
  std::string path = typed;
  const std::size_t scheme = path.find("://");
  if (scheme != std::string::npos) path = path.substr(scheme + 3);
  // When the mark is not found, find returns npos and substr keeps the whole path.
  for (const char* end : {"?", "#"}) path = path.substr(0, path.find(end));
  std::vector<std::string> parts = path_parts(path);
  // A host first ("start.gg", "www.start.gg") when the operator pasted an address.
  if (!parts.empty() && parts.front().find('.') != std::string::npos) parts.erase(parts.begin());
  // The leading word is optional, so a bare "abc" and "tournament/abc" end up the same.
  if (!parts.empty() && parts.front() == "tournament") parts.erase(parts.begin());
  StartggSlug slug;
  if (!parts.empty() && slug_part(parts[0])) slug.tournament = "tournament/" + parts[0];
  if (parts.size() >= 3 && parts[1] == "event" && slug_part(parts[2])) slug.event = slug.tournament + "/event/" + parts[2];
  // Parts after a complete event slug are ignored, but without an event just the tournament's own
  // "events" and "details" pages are accepted. "abc/event" is refused, so a half-typed event
  // address is not taken for the whole tournament.
  const bool rest_fits = parts.size() == 1 || (parts.size() >= 3 && !slug.event.empty()) ||
                         (parts.size() == 2 && (parts[1] == "events" || parts[1] == "details"));
  if (slug.tournament.empty() || !rest_fits) {
    throw TournamentProviderFail(
        "retrieve", STARTGG, typed,
        "This is neither a start.gg address nor a slug such as tournament/<tournament>/event/<event>.");
  }
  return slug;
}

// A missing or null tournament means an unknown slug and is reported as "retrieve"; a reply of the
// wrong shape goes to api.unexpected, which throws a "parse" failure.
std::vector<StartggEvent> startgg_events(StartggApi& api, const std::string& tournament_slug) {
  const Json data = api.data(EVENTS_QUERY, {{"slug", tournament_slug}});
  const auto tournament = data.find("tournament");
  if (tournament == data.end() || tournament->is_null()) {
    throw TournamentProviderFail("retrieve", STARTGG, tournament_slug, unknown_text("tournament", tournament_slug));
  }
  if (!tournament->is_object() || !tournament->contains("events") || !tournament->at("events").is_array()) {
    api.unexpected("tournament events");
  }
  std::vector<StartggEvent> events;
  for (const Json& event : tournament->at("events")) {
    // RecordFormatError is turned into the provider failure that the other lookup errors raise, so
    // a caller has one type to handle.
    try {
      events.push_back({id_text(required_field(event, "id", "start.gg event"), "id", "start.gg event"),
                        text_of(event, "name", "start.gg event"), text_of(event, "slug", "start.gg event")});
    } catch (const RecordFormatError&) {
      api.unexpected("tournament events");
    }
  }
  return events;
}

std::vector<Json> startgg_event_sets(StartggApi& api, const std::string& event_id, const std::string& fields,
                                     int objects_per_set) {
  const std::string query =
      "query EventSets($eventId: ID!, $page: Int!, $perPage: Int!) { event(id: $eventId) { "
      "sets(page: $page, perPage: $perPage, sortType: STANDARD) { pageInfo { total totalPages } nodes { " +
      fields + " } } } }";
  // The inner max prevents a division by zero, the outer one a page size of 0 when a single node
  // costs more than the limit. This is a first guess; nodes halves it if start.gg still refuses.
  const int per_page = std::max(1, (STARTGG_OBJECTS_PER_REQUEST - 2) / std::max(1, objects_per_set));
  return api.nodes(query, {{"eventId", event_id}}, {"event", "sets"}, per_page);
}

std::vector<Json> startgg_event_entrants(StartggApi& api, const std::string& event_id) {
  return api.nodes(ENTRANTS_QUERY, {{"eventId", event_id}}, {"event", "entrants"}, kEntrantsPerPage);
}

Json startgg_event(StartggApi& api, const std::string& event_slug) {
  const Json data = api.data(EVENT_QUERY, {{"slug", event_slug}});
  const auto event = data.find("event");
  if (event == data.end() || event->is_null()) {
    throw TournamentProviderFail("retrieve", STARTGG, event_slug, unknown_text("event", event_slug));
  }
  if (!event->is_object() || !event->contains("id")) api.unexpected("event");
  try {
    // The result is dropped on purpose: the call just proves that the id is readable, so
    // poll_startgg can convert it again without a format error.
    id_text(event->at("id"), "id", POLL_RECORD);
  } catch (const RecordFormatError&) {
    api.unexpected("event id");
  }
  return *event;
}

// The three parts come from separate requests. Their member names are the ones load_from_startgg
// and startgg_bracket_view look up, so they change together.
Json poll_startgg(StartggApi& api, const std::string& event_slug) {
  const Json event = startgg_event(api, event_slug);
  const std::string event_id = id_text(event.at("id"), "id", POLL_RECORD);
  Json poll = Json::object();
  poll["event"] = event;
  poll["entrants"] = startgg_event_entrants(api, event_id);
  poll["sets"] = startgg_event_sets(api, event_id);
  return poll;
}

// Only the set's id is required. Other absent fields keep StartggSet's defaults, while a field of
// the wrong kind throws.
StartggSet startgg_set(const Json& node) {
  StartggSet set;
  set.id = id_text(required_field(node, "id", SET_RECORD), "id", SET_RECORD);
  if (has_value(node, "phaseGroup")) {
    set.phase_group = id_text(required_field(node.at("phaseGroup"), "id", SET_RECORD), "id", SET_RECORD);
  }
  if (has_value(node, "round")) set.round = whole_number(node.at("round"), "round", SET_RECORD);
  if (has_value(node, "fullRoundText")) set.round_text = text_value(node.at("fullRoundText"), "fullRoundText", SET_RECORD);
  if (has_value(node, "totalGames")) {
    const int total = whole_number(node.at("totalGames"), "totalGames", SET_RECORD);
    if (total > kMostGames) throw RecordFormatError(SET_RECORD, "totalGames", "is more games than a set holds");
    // A total of 0 or less is treated as not given, so that best_of comes from the score or a
    // default and never becomes 0 in a match.
    if (total > 0) set.total_games = total;
  }
  if (has_value(node, "state")) set.state = whole_number(node.at("state"), "state", SET_RECORD);
  if (has_value(node, "winnerId")) set.winner = id_text(node.at("winnerId"), "winnerId", SET_RECORD);
  if (has_value(node, "slots")) {
    const Json& slots = node.at("slots");
    if (!slots.is_array() || slots.size() > 2) throw RecordFormatError(SET_RECORD, "slots", "is not a list of two");
    // The slot's position is the side, and entrants and games share that index. With fewer than
    // two slots the rest stay undecided with 0 games.
    for (std::size_t side = 0; side < slots.size(); ++side) {
      const Json& slot = slots[side];
      if (!slot.is_object()) throw RecordFormatError(SET_RECORD, "slots", "holds a slot that is not an object");
      if (has_value(slot, "entrant")) {
        set.entrants[side] = id_text(required_field(slot.at("entrant"), "id", SET_RECORD), "id", SET_RECORD);
      }
      set.games[side] = slot_games(slot);
    }
  }
  return set;
}

Team startgg_team(const Json& entrant) {
  Team team;
  team.id = id_text(required_field(entrant, "id", ENTRANT_RECORD), "id", ENTRANT_RECORD);
  team.name = text_of(entrant, "name", ENTRANT_RECORD);
  team.players = roster_of(entrant);
  return team;
}

// Phase group 77, round -2 and place 0 give "preview_77_-2_0". Places count from 0.
std::string startgg_preview_id(const StartggSet& set, int place_in_round) {
  if (set.phase_group.empty()) return "";
  return "preview_" + set.phase_group + "_" + std::to_string(set.round) + "_" + std::to_string(place_in_round);
}

// Teams are stored before the sets are read, but unlike load_from_startgg a set may name an
// entrant that is not listed.
BracketView startgg_bracket_view(const Json& poll) {
  BracketView view;
  std::vector<std::string> given;
  for (const Json& entrant : list_of(poll, "entrants")) {
    Team team = startgg_team(entrant);
    if (view.teams.contains(team.id)) throw RecordFormatError(ENTRANT_RECORD, "id", "is listed twice");
    team.tricode = take_tricode(team.name, given);
    // Copied because the next line moves the team, and its id with it.
    const std::string id = team.id;
    view.teams.set(id, std::move(team));
  }
  std::vector<StartggSet> sets;
  std::set<std::string> ids;
  for (const Json& node : list_of(poll, "sets")) {
    sets.push_back(startgg_set(node));
    check_slots(sets.back());
    if (!ids.insert(sets.back().id).second) throw RecordFormatError(SET_RECORD, "id", "is listed twice");
  }
  // start.gg numbers a preview by its place in its round, in the service's order.
  std::map<std::pair<std::string, int>, int> places;
  std::map<std::string, std::string> previews;
  for (const StartggSet& set : sets) {
    // A new pair of group and round starts at 0 in the map, so three sets of one round get places
    // 0, 1 and 2. This has to run before bracket_order, while the list still has the service's
    // order.
    const int place = places[{set.phase_group, set.round}]++;
    previews[set.id] = startgg_preview_id(set, place);
  }
  // Sorting moves the sets away, which is why the preview ids were stored by set id beforehand.
  for (const StartggSet& set : bracket_order(std::move(sets), required_field(poll, "event", POLL_RECORD))) {
    BracketMatch match;
    match.id = set.id;
    // A set that still carries its preview id gets no earlier id, since both would be the same.
    if (previews[set.id] != set.id) match.earlier_id = previews[set.id];
    match.teams = {set.entrants[0].value_or(PLACEHOLDER_ID), set.entrants[1].value_or(PLACEHOLDER_ID)};
    // 0 stands for a length start.gg did not give. A complete set has it replaced by the length
    // its replay settled on.
    match.best_of = set.total_games.value_or(0);
    if (standing_of(set) == SetStanding::complete) {
      match.result = result_replay(set);
      match.best_of = match.result->best_of;
    }
    view.matches.push_back(std::move(match));
  }
  return view;
}

// Built apart and put in place whole: a malformed entry throws before the
// tournament changed.
void load_from_startgg(Tournament& tournament, const Json& poll, const Logger& main_log) {
  const Logger log = main_log.root();
  Tournament fresh = emptied_for_import(tournament);
  log.debug("Loading teams");
  add_teams(fresh, list_of(poll, "entrants"), log);
  std::vector<StartggSet> sets;
  for (const Json& node : list_of(poll, "sets")) {
    StartggSet set = startgg_set(node);
    // Undecided slots are skipped, but a named entrant must be among the teams loaded above, or
    // the match would point to a team that does not exist.
    for (const auto& entrant : set.entrants) {
      if (entrant && !fresh.teams.find(*entrant)) {
        throw RecordFormatError(SET_RECORD, "entrant", "names an entrant the event does not list");
      }
    }
    check_slots(set);
    if (fresh.matches.find(set.id)) throw RecordFormatError(SET_RECORD, "id", "is listed twice");
    sets.push_back(std::move(set));
  }
  sets = bracket_order(std::move(sets), required_field(poll, "event", POLL_RECORD));
  // One pass per standing over the sorted list puts the complete sets first and keeps bracket
  // order within each group.
  for (const SetStanding standing : {SetStanding::complete, SetStanding::open, SetStanding::pending}) {
    for (const StartggSet& set : sets) {
      if (standing_of(set) != standing) continue;
      Match match(set.id);
      match.teams = {set.entrants[0].value_or(PLACEHOLDER_ID), set.entrants[1].value_or(PLACEHOLDER_ID)};
      match.best_of = set.total_games.value_or(fresh.default_best_of);
      fresh.add_match(match);
    }
  }
  {
    // The lock covers clearing the history and the whole replay; the block releases it before the
    // result is copied into the caller's tournament.
    auto guard = fresh.lock();
    fresh.game_history.clear();
    for (const StartggSet& set : sets) {
      if (standing_of(set) != SetStanding::complete) continue;
      const ReplayPlan plan = result_replay(set);
      // The match needs its final length before its games are recorded. record_replay gets no
      // match id, so this loop must visit the complete sets in the order they were added above.
      fresh.matches.at(set.id).best_of = plan.best_of;
      record_replay(fresh, plan);
    }
  }
  tournament = fresh;
}
