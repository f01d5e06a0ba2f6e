#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/json.h"
#include "fake_service.h"
#include "request_gate.h"

// A fake of start.gg's GraphQL API (POST /gql/alpha) on loopback, written from
// its public documentation: it answers the import's queries by their operation
// name (TournamentEvents, EventPhaseGroups, EventEntrants, EventSets) from the
// events it is given, pages connections with page/perPage and pageInfo, and
// enforces the service's limits: a wrong token gets a bare 400, a page of more
// objects than `object_limit` the "query complexity too high" refusal, a request
// past the token bucket the rate-limit refusal.
//
// It takes results back through the mutations ReportSet (reportBracketSet) and
// ResetSet (resetSet): a report sets the set's winner, state 3, its games and
// each slot's games won, so the same report again leaves it as it was; a reset
// makes it unplayed. A set
// it does not have, a preview set, or a winner who is not one of the set's
// entrants gets an error the service names. Its sets as they stand are in the
// events' `sets`.
class FakeStartgg {
 public:
  struct Event {
    std::string id;
    std::string name;
    std::string slug;  // "tournament/<t>/event/<e>"
    Json phase_groups = Json::array();
    std::vector<Json> entrants;  // nodes as the service sends them
    std::vector<Json> sets;
  };

  explicit FakeStartgg(std::string token = "startgg-token");

  // An event of the tournament "tournament/<t>" (its slug's first two parts).
  void add_event(Event event);
  // The service's events from now on: these alone.
  void set_events(std::vector<Event> events);
  // Every request from now on gets `status` and no body; 0: answered again.
  void fail_with(int status);
  // Every request from now on gets the rate-limit refusal (status 429).
  void refuse_for_rate(bool refuse);
  // Requests from now on wait unanswered until released (or the fake ends).
  void hold_requests(bool hold) { gate_.hold(hold); }

  // Answers one request to /gql/alpha, for a fake that serves it on another FakeService.
  void handle(const httplib::Request& request, httplib::Response& response);

  int object_limit = 1000;
  // The service's rate limit: `requests_per_period` on average, as many at once.
  int requests_per_period = 80;
  std::chrono::milliseconds period{60'000};

  ~FakeStartgg();

  // Gone away: no connection is taken (held requests are let go first); start()
  // again serves on the same address.
  void start() { service_.start(); }
  void stop();
  std::string base_url() const { return service_.base_url(); }

  struct Seen {
    std::string operation;
    Json variables;
    int status;
  };
  std::vector<Seen> seen() const;
  int refused_for_rate() const;

  // Every report the service took, in order.
  struct Report {
    std::string operation;  // "ReportSet" or "ResetSet"
    std::string set;
    std::string winner;                     // ReportSet
    std::vector<std::string> game_winners;  // ReportSet, by gameNum
    bool operator==(const Report&) const = default;
  };
  std::vector<Report> reports() const;
  // The set of that id as it stands now; null when there is none.
  Json set_now(const std::string& id) const;

 private:
  Json answer(const std::string& operation, const Json& variables, int& status);
  Json page_of(const std::vector<Json>& nodes, const Json& variables, int& status) const;
  Json mutated(const std::string& operation, const Json& variables);  // caller holds mutex_
  Json* set_of(const std::string& id);                                 // caller holds mutex_
  bool take_rate_token();

  std::string token_;
  FakeService service_;
  RequestGate gate_;
  mutable std::mutex mutex_;
  std::vector<Event> events_;
  std::vector<Seen> seen_;
  int failing_status_ = 0;
  bool refusing_for_rate_ = false;
  std::vector<Report> reports_;
  double tokens_ = -1;
  std::chrono::steady_clock::time_point refilled_;
};

// Sets of one double-elimination phase group of `entrants` entrants (a power of
// two) named by `entrant_ids`: winners' rounds 1.., losers' rounds -1.., the
// grand final and its reset, in start.gg's node form. The first winners' round
// is completed (the first entrant of each pair winning 2-1), every other set is
// still to be played with its slots undecided.
std::vector<Json> double_elimination_sets(const std::vector<std::string>& entrant_ids, const std::string& phase_group);

// An entrant node: {"id": id, "name": name, "participants": [{"gamerTag": name}]}.
Json startgg_entrant(const Json& id, const std::string& name);

// A participant node with its user's pronouns and profile picture, as the
// entrants query asks for them.
Json startgg_participant(const std::string& gamer_tag, const std::string& pronouns, const std::string& picture);
