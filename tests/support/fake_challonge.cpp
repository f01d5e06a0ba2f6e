/*
 * Answers requests about one tournament's matches and participants from lists kept in memory. The
 * constructor registers the routes on service_, and every handler goes through admitted() before
 * it touches the lists. Both admitted() and the handlers lock mutex_, one after the other, since a
 * std::mutex must not be locked twice by the same thread. Accepted updates and reopens change the
 * stored match and are also logged in changes_, so a test can check the outcome and the calls that
 * led to it.
 */
#include "fake_challonge.h"

#include <algorithm>
#include <stdexcept>

namespace {

Json errors(const std::string& message) { return {{"errors", Json::array({message})}}; }

void reply(httplib::Response& response, int status, const Json& body) {
  response.status = status;
  response.set_content(body.dump(), "application/json");
}

// Digits alone go out as a JSON number, other text as a string and an empty id as null: "12" gives
// 12, "a1" gives "a1".
Json id_value(const std::string& id) {
  if (id.empty()) return nullptr;
  return id.find_first_not_of("0123456789") == std::string::npos ? Json(std::stoll(id)) : Json(id);
}

// The loser is worked out here and not stored: in a complete match it is player 2 when player 1
// won, otherwise player 1. Before that it is empty, which id_value() turns into null.
Json entry_of(const FakeChallonge::Match& match) {
  const bool complete = match.state == "complete";
  const std::string loser = !complete ? "" : match.winner == match.player1 ? match.player2 : match.player1;
  return {{"match",
           {{"id", id_value(match.id)},
            {"state", match.state},
            {"player1_id", id_value(match.player1)},
            {"player2_id", id_value(match.player2)},
            {"winner_id", id_value(match.winner)},
            {"loser_id", id_value(loser)},
            {"scores_csv", match.scores_csv}}}};
}

// The sets each player won by "a-b,c-d" (player 1 first); false when a piece is not "a-b".
bool sets_won(const std::string& scores_csv, int& first, int& second) {
  // "3-1,2-3,3-0" ends with first = 2 and second = 1. When a bad piece makes it return false, the
  // counts cover just the pieces before it.
  first = second = 0;
  std::size_t start = 0;
  // With <= an empty text or a trailing comma still yields one last empty piece, which number()
  // refuses, so "" and "2-0," are both invalid.
  while (start <= scores_csv.size()) {
    const std::size_t end = std::min(scores_csv.find(',', start), scores_csv.size());
    const std::string piece = scores_csv.substr(start, end - start);
    const std::size_t hyphen = piece.find('-');
    const std::string a = piece.substr(0, hyphen);
    const std::string b = hyphen == std::string::npos ? "" : piece.substr(hyphen + 1);
    // At most three digits, so std::stoi below cannot overflow or throw. A minus sign fails too:
    // "-1-2" splits at its first hyphen and leaves the first number empty.
    const auto number = [](const std::string& text) {
      return !text.empty() && text.size() < 4 && text.find_first_not_of("0123456789") == std::string::npos;
    };
    if (!number(a) || !number(b)) return false;
    // A level piece such as "1-1" counts for neither player.
    if (std::stoi(a) > std::stoi(b)) ++first;
    if (std::stoi(b) > std::stoi(a)) ++second;
    start = end + 1;
  }
  return true;
}

}  // namespace

FakeChallonge::FakeChallonge(std::string tournament, std::string key)
    : tournament_(std::move(tournament)), key_(std::move(key)) {
  using Request = httplib::Request;
  using Response = httplib::Response;
  // The tournament is capture 1 and the match id capture 2 in these patterns; admitted() and
  // match_of() read them by those numbers.
  const std::string base = "/v1/tournaments/([^/]+)";
  const std::string one_match = base + "/matches/([^/]+)\\.json";
  service_.route(base + "/matches\\.json", [this](const Request& request, Response& response) {
    // Called before the lock is taken because admitted() locks mutex_ itself, and because a
    // request waiting at the gate must not keep tests from calling add_match() or match().
    if (!admitted(request, response)) return;
    std::lock_guard<std::mutex> lock(mutex_);
    Json list = Json::array();
    for (const Match& match : matches_) list.push_back(entry_of(match));
    reply(response, 200, list);
  });
  service_.route(base + "/participants\\.json", [this](const Request& request, Response& response) {
    if (!admitted(request, response)) return;
    std::lock_guard<std::mutex> lock(mutex_);
    reply(response, 200, participants_);
  });
  service_.route(one_match, [this](const Request& request, Response& response) {
    if (!admitted(request, response)) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // On an unknown id match_of() has already written the 404, so there is nothing left to do.
    if (const Match* match = match_of(request, response)) reply(response, 200, entry_of(*match));
  });
  service_.put_route(one_match, [this](const Request& request, Response& response) {
    if (admitted(request, response)) update(request, response);
  });
  service_.post_route(base + "/matches/([^/]+)/reopen\\.json", [this](const Request& request, Response& response) {
    if (admitted(request, response)) reopen(request, response);
  });
}

// The handlers use the members: the server stops before they go.
FakeChallonge::~FakeChallonge() { stop(); }

void FakeChallonge::stop() {
  // Opened before the server stops: service_.stop() joins the serving thread, and a handler still
  // waiting at the gate would hold that up. The gate stays open after a later start().
  gate_.hold(false);
  service_.stop();
}

void FakeChallonge::add_participant(const std::string& id, const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The id goes through id_value() as the player ids of a match do, so both sides have the same
  // JSON type and can be compared.
  participants_.push_back({{"participant", {{"id", id_value(id)}, {"name", name}, {"display_name", name}}}});
}

void FakeChallonge::add_match(Match match) {
  std::lock_guard<std::mutex> lock(mutex_);
  matches_.push_back(std::move(match));
}

// Returns a copy, which stays valid once the lock is released and does not follow later updates.
FakeChallonge::Match FakeChallonge::match(const std::string& id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const Match& match : matches_) {
    if (match.id == id) return match;
  }
  throw std::out_of_range("no match " + id);
}

void FakeChallonge::fail_with(int status) {
  std::lock_guard<std::mutex> lock(mutex_);
  failing_status_ = status;
}

std::vector<FakeChallonge::Change> FakeChallonge::changes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return changes_;
}

// The gate comes first, so a status set by fail_with() while requests are held applies to them
// once released. A forced failure then wins over a wrong key, and a wrong key over an unknown
// tournament.
bool FakeChallonge::admitted(const httplib::Request& request, httplib::Response& response) {
  gate_.pass();
  std::lock_guard<std::mutex> lock(mutex_);
  if (failing_status_ != 0) {
    reply(response, failing_status_, errors("Failing on purpose"));
    return false;
  }
  if (request.get_param_value("api_key") != key_) {
    reply(response, 401, errors("Unauthorized"));
    return false;
  }
  if (request.matches[1] != tournament_) {
    reply(response, 404, errors("Not found"));
    return false;
  }
  return true;
}

// The pointer leads into matches_, which add_match() may reallocate, so it is good only while the
// caller keeps mutex_. With duplicate ids the first match added is found.
FakeChallonge::Match* FakeChallonge::match_of(const httplib::Request& request, httplib::Response& response) {
  const std::string id = request.matches[2];
  for (Match& match : matches_) {
    if (match.id == id) return &match;
  }
  reply(response, 404, errors("Not found"));
  return nullptr;
}

// All checks come before the first write, so a refused update leaves the match and changes_
// untouched. A match that is already complete can be reported again, and the repeat is logged as
// well.
void FakeChallonge::update(const httplib::Request& request, httplib::Response& response) {
  std::lock_guard<std::mutex> lock(mutex_);
  Match* match = match_of(request, response);
  if (!match) return;
  const std::string scores_csv = request.get_param_value("match[scores_csv]");
  const std::string winner = request.get_param_value("match[winner_id]");
  int first = 0;
  int second = 0;
  if (match->state == "pending") return reply(response, 422, errors("Match is not open for reporting"));
  if (winner != match->player1 && winner != match->player2) {
    return reply(response, 422, errors("Winner must be one of the match's players"));
  }
  if (!sets_won(scores_csv, first, second)) return reply(response, 422, errors("Scores are not valid"));
  // With player 1 as winner, "2-0" gives first = 2 and second = 0 and passes, while "0-2" is
  // refused.
  if ((winner == match->player1) != (first > second)) {
    return reply(response, 422, errors("Scores do not agree with the winner"));
  }
  match->state = "complete";
  match->scores_csv = scores_csv;
  match->winner = winner;
  changes_.push_back({"update", match->id, scores_csv, winner});
  reply(response, 200, entry_of(*match));
}

// Takes a match in any state back to open. With the winner cleared and the state no longer
// complete, the reply carries null for both winner and loser.
void FakeChallonge::reopen(const httplib::Request& request, httplib::Response& response) {
  std::lock_guard<std::mutex> lock(mutex_);
  Match* match = match_of(request, response);
  if (!match) return;
  match->state = "open";
  match->scores_csv.clear();
  match->winner.clear();
  changes_.push_back({"reopen", match->id, "", ""});
  reply(response, 200, entry_of(*match));
}
