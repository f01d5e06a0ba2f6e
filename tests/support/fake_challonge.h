#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "engine/json.h"
#include "fake_service.h"
#include "request_gate.h"

// A fake of one tournament of Challonge's API (version 1) on loopback, written
// from its public documentation: its matches and participants lists, one
// match, the match update (PUT, `match[scores_csv]` player 1's score first and
// `match[winner_id]`) and the reopen (POST .../reopen.json). Every request must
// carry the key as `api_key` (else 401); a match it does not have is a 404; an
// update whose winner is not one of the match's players, whose scores are not
// "a-b" pieces, or whose scores give the match to the other player is a 422
// with the service's errors list. The same update again leaves the match as it
// was.
class FakeChallonge {
 public:
  struct Match {
    std::string id;
    std::string player1;
    std::string player2;
    std::string state = "open";  // "pending", "open" or "complete"
    std::string scores_csv;
    std::string winner;  // empty: none
    bool operator==(const Match&) const = default;
  };

  FakeChallonge(std::string tournament, std::string key);
  ~FakeChallonge();

  void add_participant(const std::string& id, const std::string& name);
  void add_match(Match match);
  // The match as it stands now; throws std::out_of_range for an unknown id.
  Match match(const std::string& id) const;

  // Every request from now on gets `status` with an errors list; 0: answered again.
  void fail_with(int status);
  // Requests from now on wait unanswered until released (or the fake stops).
  void hold_requests(bool hold) { gate_.hold(hold); }

  void start() { service_.start(); }
  // Gone away (held requests let go first); start() again serves on the same address.
  void stop();
  std::string base_url() const { return service_.base_url(); }
  std::vector<FakeService::Request> requests() const { return service_.requests(); }

  // Each update and reopen the service took, in order.
  struct Change {
    std::string kind;  // "update" or "reopen"
    std::string match;
    std::string scores_csv;
    std::string winner;
    bool operator==(const Change&) const = default;
  };
  std::vector<Change> changes() const;

 private:
  // Whether the request may go on; else `response` holds the refusal.
  bool admitted(const httplib::Request& request, httplib::Response& response);
  Match* match_of(const httplib::Request& request, httplib::Response& response);  // caller holds mutex_
  void update(const httplib::Request& request, httplib::Response& response);
  void reopen(const httplib::Request& request, httplib::Response& response);

  std::string tournament_;
  std::string key_;
  FakeService service_;
  RequestGate gate_;
  mutable std::mutex mutex_;
  int failing_status_ = 0;
  Json participants_ = Json::array();
  std::vector<Match> matches_;
  std::vector<Change> changes_;
};
