/*
 * Turns a list of bracket matches into the JSON replies of three bracket services and puts them on
 * a local fake service. For Challonge and FACEIT, serve_bracket dumps the bracket into fixed
 * replies under the tournament's path, so a changed bracket needs another call. For start.gg it
 * hands an event to a FakeStartgg object that answers one posted route and stays the same object
 * across calls. Teams are numbered from 101 by index for each provider, so imports from different
 * services can be compared by id. FollowedStore::import runs the matching provider against these
 * replies.
 */
#include "fake_bracket.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "app/imports/import_providers.h"
#include "engine/json.h"
#include "support/fake_startgg.h"

namespace {

using namespace std::chrono_literals;

// Read with at(), so asking for more than five teams throws std::out_of_range.
const std::vector<std::string> NAMES = {"Alpha", "Bravo", "Charlie", "Delta", "Echo"};

// The text form of the id, as the FACEIT replies carry it; the Challonge and start.gg replies
// carry the same number as a JSON integer. Index 0 gives "101".
std::string team_id(int index) { return std::to_string(101 + index); }

Json challonge_match(const FakeBracketMatch& match) {
  const auto player = [](int index) { return index < 0 ? Json(nullptr) : Json(101 + index); };
  // The id must start with digits, because std::stoi throws on anything else. A complete match is
  // "complete" even with an unknown side; otherwise one side at -1 is enough for "pending".
  Json record = {{"id", std::stoi(match.id)},
                 {"state", match.complete ? "complete" : (match.team1 < 0 || match.team2 < 0 ? "pending" : "open")},
                 {"player1_id", player(match.team1)},
                 {"player2_id", player(match.team2)},
                 {"winner_id", nullptr},
                 {"scores_csv", ""}};
  if (match.complete) {
    // The comparison is strict, so equal scores would name team2 the winner. With team1 = 0, team2
    // = 1 and a score of 2 to 1, the winner is 101 and scores_csv is "2-1".
    record["winner_id"] = player(match.score1 > match.score2 ? match.team1 : match.team2);
    record["scores_csv"] = std::to_string(match.score1) + "-" + std::to_string(match.score2);
  }
  return {{"match", record}};
}

Json faceit_match(const FakeBracketMatch& match) {
  Json factions = Json::array();
  for (const int side : {0, 1}) {
    const int index = side == 0 ? match.team1 : match.team2;
    Json faction = {{"number", side + 1},
                    {"entity", index < 0 ? Json(nullptr) : Json{{"id", team_id(index)}, {"name", NAMES.at(index)}}}};
    if (match.complete) {
      const int score = side == 0 ? match.score1 : match.score2;
      faction["score"] = score;
      // Each side is compared with the other, so a 2 to 1 result gives true for side 1 and false
      // for side 2, and equal scores give false for both. An unfinished match has neither score
      // nor winner.
      faction["winner"] = score > (side == 0 ? match.score2 : match.score1);
    }
    factions.push_back(faction);
  }
  return {{"id", match.id}, {"bestOf", 3}, {"status", match.complete ? "finished" : "created"}, {"factions", factions}};
}

// The event's sets, one round each in the bracket's order, so the import keeps it.
Json startgg_set_node(const FakeBracketMatch& match, int round) {
  const auto entrant = [](int index) { return index < 0 ? Json(nullptr) : Json(101 + index); };
  Json sides = Json::array();
  for (const int side : {0, 1}) {
    const int index = side == 0 ? match.team1 : match.team2;
    Json standing = nullptr;
    if (match.complete) standing = {{"stats", {{"score", {{"value", side == 0 ? match.score1 : match.score2}}}}}};
    // An unknown side makes the whole entrant null, rather than an object whose id is null. The
    // standing is null as well until the match is complete.
    sides.push_back({{"entrant", index < 0 ? Json(nullptr) : Json{{"id", entrant(index)}}}, {"standing", standing}});
  }
  return {{"id", std::stoll(match.id)},
          {"fullRoundText", "Round " + std::to_string(round)},
          {"round", round},
          {"totalGames", 3},
          {"winnerId", match.complete ? entrant(match.score1 > match.score2 ? match.team1 : match.team2) : Json(nullptr)},
          {"state", match.complete ? 3 : 1},
          {"phaseGroup", {{"id", 7001}}},
          {"slots", sides}};
}

// The fake start.gg answering on `service`, made with its first bracket; it
// lives as long as the service's route does.
std::shared_ptr<FakeStartgg> startgg_on(FakeService& service) {
  // Fakes are shared by service address across calls and threads, so the lock is held for the
  // lookup and the creation together; two callers cannot both add a route.
  static std::mutex mutex;
  static std::map<const FakeService*, std::weak_ptr<FakeStartgg>> fakes;
  std::lock_guard<std::mutex> lock(mutex);
  // A service not seen before gets an empty entry here, and one whose route is gone leaves an
  // expired entry. Both lock to null, so a new service at a reused address gets its own fake.
  std::shared_ptr<FakeStartgg> fake = fakes[&service].lock();
  if (!fake) {
    fake = std::make_shared<FakeStartgg>("test-key");
    fakes[&service] = fake;
    // The handler's copy of the pointer is what keeps the fake alive; the map holds a weak one and
    // would not.
    service.post_route("/gql/alpha", [fake](const httplib::Request& request, httplib::Response& response) {
      fake->handle(request, response);
    });
  }
  return fake;
}

void serve_startgg(FakeService& service, const FakeBracket& bracket, bool failing, int teams) {
  FakeStartgg::Event event{.id = "900", .name = "Main", .slug = "tournament/" + BRACKET_CODE + "/event/main"};
  event.phase_groups = Json::array({{{"id", 7001}, {"displayIdentifier", "1"}, {"phase", {{"id", 1}, {"phaseOrder", 1}}}}});
  for (int index = 0; index < teams; ++index) event.entrants.push_back(startgg_entrant(101 + index, NAMES.at(index)));
  for (std::size_t i = 0; i < bracket.size(); ++i) {
    // The round is the position in the list plus one: three matches become rounds 1, 2 and 3,
    // whatever their ids are.
    event.sets.push_back(startgg_set_node(bracket[i], static_cast<int>(i) + 1));
  }
  const std::shared_ptr<FakeStartgg> fake = startgg_on(service);
  fake->set_events({event});
  // Set on each call, with 0 when not failing, because the fake outlives the call and an earlier
  // 500 would otherwise stay.
  fake->fail_with(failing ? 500 : 0);
}

}  // namespace

std::string service_name(FakeProvider provider) { return provider_of(provider).name; }

const ImportProvider& provider_of(FakeProvider provider) {
  const std::string id = provider == FakeProvider::challonge ? "challonge"
                         : provider == FakeProvider::faceit  ? "faceit"
                                                             : "startgg";
  for (const ImportProvider& registered : import_providers()) {
    if (registered.id == id) return registered;
  }
  throw std::logic_error("no provider " + id);
}

void serve_bracket(FakeService& service, FakeProvider provider, const FakeBracket& bracket, bool failing,
                   int teams) {
  // Branches off before the status is chosen, since start.gg's failure is set on the fake and not
  // on a fixed reply.
  if (provider == FakeProvider::startgg) {
    serve_startgg(service, bracket, failing, teams);
    return;
  }
  const int status = failing ? 500 : 200;
  if (provider == FakeProvider::challonge) {
    Json matches = Json::array();
    for (const FakeBracketMatch& match : bracket) matches.push_back(challonge_match(match));
    Json participants = Json::array();
    for (int index = 0; index < teams; ++index) {
      participants.push_back({{"participant", {{"id", 101 + index}, {"name", NAMES.at(index)}}}});
    }
    const std::string path = "/v1/tournaments/" + BRACKET_CODE;
    service.reply(path + "/matches.json", status, matches.dump());
    service.reply(path + "/participants.json", status, participants.dump());
    return;
  }
  Json items = Json::array();
  for (int index = 0; index < teams; ++index) {
    items.push_back({{"team", {{"id", team_id(index)}, {"name", NAMES.at(index)}}}});
  }
  Json matches = Json::object();
  // Keyed by match id, so of two matches with the same id the later one replaces the earlier.
  for (const FakeBracketMatch& match : bracket) matches[match.id] = faceit_match(match);
  const std::string path = "/championships/v1/championship/" + BRACKET_CODE;
  service.reply(path + "/subscription", status, Json{{"payload", {{"items", items}}}}.dump());
  service.reply(path, status, Json{{"payload", {{"groups", {{"1", {{"name", "Bracket"}}}}}}}}.dump());
  service.reply(path + "/group/1/bracket", status, Json{{"payload", {{"matches", matches}}}}.dump());
}

std::size_t startgg_sets_queries(FakeService& service) {
  // A service without a start.gg fake gets one here, so asking early also adds the route. The
  // requests are kept in a local so that begin and end belong to the same sequence.
  const auto seen = startgg_on(service)->seen();
  return static_cast<std::size_t>(
      std::count_if(seen.begin(), seen.end(), [](const FakeStartgg::Seen& request) { return request.operation == "EventSets"; }));
}

ImportSource bracket_source(const FakeService& service, FakeProvider provider) {
  // FACEIT gets an empty key, the other two the key that startgg_on gives its fake.
  return ImportSource{BRACKET_CODE, service.base_url(), provider == FakeProvider::faceit ? "" : "test-key",
                      HttpTimeouts{2s, 2s, 2s}};
}

void FollowedStore::import(FakeProvider provider, const FakeService& fake) {
  const ImportSource source = bracket_source(fake, provider);
  service.take_import(run_import(provider_of(provider), service.snapshot(), source, nullptr, log));
}
