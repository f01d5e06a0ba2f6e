/*
 * Answers GraphQL requests on one POST route from events kept in memory. handle() takes a request
 * through the gate, the refusals and then answer(), which picks the reply by operation name, and
 * it records the outcome in seen_. answer() holds mutex_ while it calls mutated() and page_of(),
 * so these and set_of() do not lock. Reports and resets change the stored set nodes themselves, so
 * later set queries and set_now() show the result. The functions at the end build nodes for tests
 * to fill events with.
 */
#include "fake_startgg.h"

#include <algorithm>
#include <cmath>

namespace {

// Objects a reply holds for one node, nested ones included, as start.gg counts them.
int objects_in(const Json& value) {
  // Arrays are walked but not counted: {"id": 1, "slots": [{"entrant": {"id": 2}}, {"entrant":
  // null}]} counts 4, the node, two slots and one entrant.
  int count = value.is_object() ? 1 : 0;
  if (value.is_object() || value.is_array()) {
    for (const Json& member : value) count += objects_in(member);
  }
  return count;
}

// Takes the word after "mutation " (9 characters, at the very start) or after the first "query "
// (6 characters, anywhere). "query EventSets($eventId: ID!) {" gives "EventSets"; a text with
// neither gives "", which answer() reports as unknown.
std::string operation_of(const std::string& query) {
  const bool mutation = query.rfind("mutation ", 0) == 0;
  const std::size_t start = mutation ? 0 : query.find("query ");
  if (start == std::string::npos) return "";
  const std::size_t name = start + (mutation ? 9 : 6);
  const std::size_t end = query.find_first_of("( {", name);
  return query.substr(name, end == std::string::npos ? std::string::npos : end - name);
}

// "tournament/a/event/b" gives "tournament/a"; a slug without "/event/" comes back whole.
std::string tournament_of(const std::string& event_slug) {
  const std::size_t event = event_slug.find("/event/");
  return event == std::string::npos ? event_slug : event_slug.substr(0, event);
}

// The entrants are ids, or null for a slot not yet filled. With both known the set counts as
// played and the first entrant wins 2-1; otherwise it has state 1, no winner and null standings.
Json set_node(long long id, int round, const std::string& text, const std::string& group, const Json& first,
              const Json& second) {
  const bool played = !first.is_null() && !second.is_null();
  auto slot = [played](const Json& entrant, int games) {
    if (entrant.is_null()) return Json{{"entrant", nullptr}, {"standing", nullptr}};
    return Json{{"entrant", {{"id", entrant}}},
                {"standing", played ? Json{{"stats", {{"score", {{"value", games}}}}}} : Json(nullptr)}};
  };
  return {{"id", id},
          {"fullRoundText", text},
          {"round", round},
          {"totalGames", 3},
          {"winnerId", played ? first : Json(nullptr)},
          {"state", played ? 3 : 1},
          {"phaseGroup", {{"id", group}}},
          {"slots", Json::array({slot(first, 2), slot(second, 1)})}};
}

// An id as text, whether it came as a number or as a string.
std::string id_text(const Json& id) {
  if (id.is_string()) return id.get<std::string>();
  // Other types, such as null or a fraction, give an empty text.
  return id.is_number_integer() ? id.dump() : "";
}

// A GraphQL failure: the errors list comes with the field set to null, and mutated() leaves the
// HTTP status at 200.
Json named_error(const std::string& message, const char* field) {
  return {{"errors", Json::array({{{"message", message}}})}, {"data", {{field, nullptr}}}};
}

}  // namespace

// The handlers use the members: the server stops before they go.
FakeStartgg::~FakeStartgg() { stop(); }

void FakeStartgg::stop() {
  // Lets held requests go first, since service_.stop() joins the serving thread and would be held
  // up by a handler waiting at the gate.
  gate_.hold(false);
  service_.stop();
}

FakeStartgg::FakeStartgg(std::string token) : token_(std::move(token)) {
  service_.post_route("/gql/alpha", [this](const httplib::Request& request, httplib::Response& response) {
    handle(request, response);
  });
}

void FakeStartgg::handle(const httplib::Request& request, httplib::Response& response) {
  const auto authorization = request.headers.find("Authorization");
  // With exceptions turned off, a malformed body becomes a discarded value, which the checks below
  // test for.
  const Json body = Json::parse(request.body, nullptr, false);
  int status = 200;
  Json reply;
  int failing = 0;
  bool rate_refused = false;
  gate_.pass();
  {
    // Copied in a scope of its own, because take_rate_token() and answer() lock mutex_ again.
    // Being read after the gate, the settings in force at release apply to held requests.
    std::lock_guard<std::mutex> lock(mutex_);
    failing = failing_status_;
    rate_refused = refusing_for_rate_;
  }
  // The order decides what a request costs: a forced failure or a wrong token uses up no rate
  // token, while a body without a query does, as it is looked at after the rate check.
  if (failing != 0) {
    status = failing;
  } else if (authorization == request.headers.end() || authorization->second != "Bearer " + token_) {
    status = 400;  // start.gg's answer to an expired or unknown token: no body
  } else if (rate_refused || !take_rate_token()) {
    status = 429;
    reply = {{"success", false}, {"message", "Rate limit exceeded - api-token"}};
  } else if (body.is_discarded() || !body.contains("query") || !body.at("query").is_string()) {
    status = 400;
    reply = {{"errors", Json::array({{{"message", "Syntax Error: no query"}}})}};
  } else {
    const std::string operation = operation_of(body.at("query").get<std::string>());
    // status goes in as 200 and by reference, so answer() could change it; its GraphQL errors keep
    // 200.
    reply = answer(operation, body.value("variables", Json::object()), status);
  }
  {
    // Recorded before the response is filled in, so a client that has its answer will find the
    // request in seen(). Refused requests are listed too, with their status.
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string operation = body.is_discarded() ? "" : operation_of(body.value("query", std::string()));
    seen_.push_back({operation, body.is_discarded() ? Json() : body.value("variables", Json::object()), status});
  }
  response.status = status;
  // A reply left null, as for a forced failure or a wrong token, becomes an empty body rather than
  // the text "null".
  response.set_content(reply.is_null() ? std::string() : reply.dump(), "application/json");
}

// While on, requests with a valid token get 429 however many rate tokens are left, and none are
// taken.
void FakeStartgg::refuse_for_rate(bool refuse) {
  std::lock_guard<std::mutex> lock(mutex_);
  refusing_for_rate_ = refuse;
}

std::vector<FakeStartgg::Report> FakeStartgg::reports() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return reports_;
}

// Gives a copy of the node, or null when no event has a set with that id.
Json FakeStartgg::set_now(const std::string& id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const Event& event : events_) {
    for (const Json& set : event.sets) {
      if (id_text(set.at("id")) == id) return set;
    }
  }
  return nullptr;
}

// The pointer leads into events_, so the caller must hold mutex_ for as long as it uses it;
// add_event() and set_events() can invalidate it. The first set with the id wins across all
// events.
Json* FakeStartgg::set_of(const std::string& id) {
  for (Event& event : events_) {
    for (Json& set : event.sets) {
      if (id_text(set.at("id")) == id) return &set;
    }
  }
  return nullptr;
}

// Runs under the lock taken by answer(). Any operation other than "ReportSet" is handled as a
// reset. In a report the winner and the games are checked before the first write, so a refused one
// changes neither the set nor reports_.
Json FakeStartgg::mutated(const std::string& operation, const Json& variables) {
  const bool report = operation == "ReportSet";
  const char* field = report ? "reportBracketSet" : "resetSet";
  const std::string id = id_text(variables.value("setId", Json()));
  // Tested before the lookup, so a set stored under such an id is found by queries but can be
  // neither reported nor reset.
  if (id.rfind("preview_", 0) == 0) return named_error("Cannot report a set of a phase that has not started", field);
  Json* set = set_of(id);
  if (!set) return named_error("Set not found", field);
  if (!report) {
    (*set)["state"] = 1;
    (*set)["winnerId"] = nullptr;
    set->erase("games");
    // The entrants stay in their slots; a reset takes away just the standings, the games and the
    // winner.
    for (Json& slot : set->at("slots")) slot["standing"] = nullptr;
    reports_.push_back({operation, id, "", {}});
    return {{"data", {{field, {{"id", set->at("id")}, {"state", 1}}}}}};
  }
  // Slots without an entrant are left out, so a set with two empty slots refuses any winner.
  std::vector<std::string> entrants;
  for (const Json& slot : set->at("slots")) {
    if (slot.at("entrant").is_object()) entrants.push_back(id_text(slot.at("entrant").at("id")));
  }
  // Gives the id as text when it belongs to this set and "" when it does not, so one test for
  // empty covers a missing, malformed or foreign id.
  auto entrant = [&entrants](const Json& value) {
    const std::string text = id_text(value);
    return std::find(entrants.begin(), entrants.end(), text) != entrants.end() ? text : "";
  };
  const std::string winner = entrant(variables.value("winnerId", Json()));
  if (winner.empty()) return named_error("The winner is not an entrant of this set", field);
  std::vector<std::string> games;
  for (const Json& game : variables.value("gameData", Json::array())) {
    const std::string game_winner = entrant(game.value("winnerId", Json()));
    if (game_winner.empty()) return named_error("A game's winner is not an entrant of this set", field);
    // With two games accepted the next must be number 3. A missing gameNum reads as 0 and is
    // refused.
    if (game.value("gameNum", 0) != static_cast<int>(games.size()) + 1) {
      return named_error("Games must be numbered 1 upwards in order", field);
    }
    games.push_back(game_winner);
  }
  (*set)["state"] = 3;
  // Each slot's standing counts its games won, as the sets query reads them.
  for (Json& slot : set->at("slots")) {
    const std::string id = entrant(slot.at("entrant").value("id", Json()));
    // Copied from the slot and not from the request, so winnerId keeps the JSON type of the
    // entrant's id even when the request sent it as text.
    if (id == winner) (*set)["winnerId"] = slot.at("entrant").at("id");
    // Games won by 11, 12 and 11 give the slot of 11 a score of 2 and that of 12 a score of 1. A
    // report without games gives both 0.
    const auto won = std::count(games.begin(), games.end(), id);
    slot["standing"] = {{"stats", {{"score", {{"value", won}}}}}};
  }
  (*set)["games"] = games;
  reports_.push_back({operation, id, winner, games});
  // The report answers with a list holding one set, whereas the reset above answers with a single
  // object.
  return {{"data", {{field, Json::array({{{"id", set->at("id")}, {"state", 3}}})}}}};
}

void FakeStartgg::add_event(Event event) {
  std::lock_guard<std::mutex> lock(mutex_);
  events_.push_back(std::move(event));
}

// Replaces the sets together with any results reported on them; reports_ and seen_ keep their
// entries.
void FakeStartgg::set_events(std::vector<Event> events) {
  std::lock_guard<std::mutex> lock(mutex_);
  events_ = std::move(events);
}

void FakeStartgg::fail_with(int status) {
  std::lock_guard<std::mutex> lock(mutex_);
  failing_status_ = status;
}

std::vector<FakeStartgg::Seen> FakeStartgg::seen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return seen_;
}

// Counts 429 answers from an empty bucket as well as those forced by refuse_for_rate().
int FakeStartgg::refused_for_rate() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(std::count_if(seen_.begin(), seen_.end(), [](const Seen& s) { return s.status == 429; }));
}

// A token bucket that refills steadily and holds at most requests_per_period. A negative tokens_
// marks a bucket not used yet, which starts full.
bool FakeStartgg::take_rate_token() {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto now = std::chrono::steady_clock::now();
  if (tokens_ < 0) {
    tokens_ = requests_per_period;
  } else {
    // Both times are in milliseconds: at ten requests per 1000 ms, a pause of 50 ms adds half a
    // token.
    const double elapsed = std::chrono::duration<double, std::milli>(now - refilled_).count();
    tokens_ = std::min<double>(requests_per_period, tokens_ + elapsed * requests_per_period / period.count());
  }
  // Moved on even when the request is refused, as the time up to now is already counted in tokens_
  // and must not be added again.
  refilled_ = now;
  // Slack for the two clocks' rounding and for a request that reached the
  // fake sooner after its sender took the token than the one before it (a
  // fifth of a token: 20 ms at ten a second; Wine's sockets vary that much).
  if (tokens_ < 0.8) return false;
  // Taking a token at 0.8 would leave -0.2, and a negative value would be read as an unused bucket
  // and fill it up; hence the floor of 0.
  tokens_ = std::max(0.0, tokens_ - 1.0);
  return true;
}

Json FakeStartgg::page_of(const std::vector<Json>& nodes, const Json& variables, int& status) const {
  const long long page = variables.value("page", 1LL);
  const long long per_page = variables.value("perPage", 1LL);
  int per_node = 0;
  for (const Json& node : nodes) per_node = std::max(per_node, objects_in(node));
  // Reckons with the perPage asked for and the largest node, not with the nodes actually on the
  // page. A played set from set_node() holds 12 objects, so 40 per page come to 40 * 12 + 2 = 482,
  // even if few sets exist.
  const long long objects = per_page * per_node + 2;
  if (objects > object_limit) {
    status = 200;
    return {{"errors", Json::array({{{"message", "Your query complexity is too high. A maximum of " +
                                                     std::to_string(object_limit) +
                                                     " objects may be returned by each request. (actual: " +
                                                     std::to_string(objects) + ")"}}})}};
  }
  Json slice = Json::array();
  // Pages count from 1: page 2 with 3 per page starts at index 3. A page past the end has an empty
  // node list and still carries the totals.
  const long long first = (page - 1) * per_page;
  for (long long i = first; i < first + per_page && i < static_cast<long long>(nodes.size()); ++i) {
    slice.push_back(nodes[static_cast<std::size_t>(i)]);
  }
  const long long total = static_cast<long long>(nodes.size());
  // totalPages rounds up: 7 nodes with 3 per page give (7 + 2) / 3 = 3.
  return {{"pageInfo", {{"total", total}, {"totalPages", (total + per_page - 1) / per_page}}}, {"nodes", slice}};
}

Json FakeStartgg::answer(const std::string& operation, const Json& variables, int& status) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The first letter of field chooses between slug and id. Only a string value can match, so an
  // eventId sent as a number finds no event.
  auto event_where = [this](const char* field, const Json& value) -> const Event* {
    for (const Event& event : events_) {
      if (value.is_string() && (field[0] == 's' ? event.slug : event.id) == value.get<std::string>()) return &event;
    }
    return nullptr;
  };
  if (operation == "TournamentEvents") {
    const std::string slug = variables.value("slug", std::string());
    Json events = Json::array();
    for (const Event& event : events_) {
      // Event ids are stored as text but sent as numbers, so they must be numeric: std::stoll
      // throws on anything else.
      if (tournament_of(event.slug) == slug) events.push_back({{"id", std::stoll(event.id)}, {"name", event.name}, {"slug", event.slug}});
    }
    // Tournaments exist only through their events, so one without any is answered as unknown, with
    // null and no errors list.
    if (events.empty()) return {{"data", {{"tournament", nullptr}}}};
    return {{"data", {{"tournament", {{"id", 1}, {"name", slug}, {"events", events}}}}}};
  }
  if (operation == "EventPhaseGroups") {
    const Event* event = event_where("slug", variables.value("slug", Json()));
    if (!event) return {{"data", {{"event", nullptr}}}};
    return {{"data",
             {{"event",
               {{"id", std::stoll(event->id)}, {"name", event->name}, {"slug", event->slug}, {"phaseGroups", event->phase_groups}}}}}};
  }
  if (operation == "EventEntrants" || operation == "EventSets") {
    const Event* event = event_where("id", variables.value("eventId", Json()));
    if (!event) return {{"data", {{"event", nullptr}}}};
    const bool entrants = operation == "EventEntrants";
    Json page = page_of(entrants ? event->entrants : event->sets, variables, status);
    // Here page is already a complete error reply, so it goes out as it is instead of being
    // wrapped as event data.
    if (page.contains("errors")) return page;
    return {{"data", {{"event", {{entrants ? "entrants" : "sets", page}}}}}, {"extensions", {{"queryComplexity", 1}}}};
  }
  if (operation == "ReportSet" || operation == "ResetSet") return mutated(operation, variables);
  status = 200;
  return {{"errors", Json::array({{{"message", "Unknown operation " + operation}}})}};
}

// The name also serves as the gamer tag of the single participant.
Json startgg_entrant(const Json& id, const std::string& name) {
  return {{"id", id}, {"name", name}, {"participants", Json::array({{{"gamerTag", name}}})}};
}

// Gives two images with different types and addresses, so a reader that takes the banner for the
// profile picture can be told apart.
Json startgg_participant(const std::string& gamer_tag, const std::string& pronouns, const std::string& picture) {
  Json images = Json::array({{{"url", picture}, {"type", "profile"}}, {{"url", picture + "-banner"}, {"type", "banner"}}});
  return {{"gamerTag", gamer_tag}, {"user", {{"genderPronoun", pronouns}, {"images", images}}}};
}

// Builds a whole bracket in which just the first winners round has entrants, and so results. Eight
// ids give 7 winners sets, 6 losers sets and 2 finals, 15 in all. The halving relies on a power of
// two entrants, and the ids must be numeric.
std::vector<Json> double_elimination_sets(const std::vector<std::string>& ids, const std::string& group) {
  const int entrants = static_cast<int>(ids.size());
  // Rounded, because a logarithm that came out just below a whole number would otherwise lose a
  // round.
  const int rounds = static_cast<int>(std::lround(std::log2(entrants)));
  std::vector<Json> winners;
  std::vector<Json> losers;
  std::vector<Json> finals;
  // Ids rise in the order the sets are built, winners, losers, then finals, which is not the order
  // they are returned in.
  long long id = 70'000'000;
  for (int round = 1; round <= rounds; ++round) {
    for (int i = 0; i < entrants >> round; ++i) {
      if (round == 1) {
        winners.push_back(set_node(++id, 1, "Winners Round 1", group, std::stoll(ids[2 * i]), std::stoll(ids[2 * i + 1])));
      } else {
        winners.push_back(set_node(++id, round, "Winners Round " + std::to_string(round), group, nullptr, nullptr));
      }
    }
  }
  for (int round = 1; round <= 2 * (rounds - 1); ++round) {
    // The number of sets halves every second round: with 8 entrants, losers rounds 1 to 4 have 2,
    // 2, 1 and 1.
    const int sets = entrants >> (2 + (round - 1) / 2);
    for (int i = 0; i < sets; ++i) {
      // A negative round number marks the losers side.
      losers.push_back(set_node(++id, -round, "Losers Round " + std::to_string(round), group, nullptr, nullptr));
    }
  }
  // Both finals have the same round number, one above the last winners round, so their text and id
  // are what tells them apart.
  finals.push_back(set_node(++id, rounds + 1, "Grand Final", group, nullptr, nullptr));
  finals.push_back(set_node(++id, rounds + 1, "Grand Final Reset", group, nullptr, nullptr));
  // Finals and losers first: the import, not the service, puts them in bracket order.
  std::vector<Json> sets = finals;
  sets.insert(sets.end(), losers.begin(), losers.end());
  sets.insert(sets.end(), winners.begin(), winners.end());
  return sets;
}
