/*
 * Sends one set result or reset to start.gg as a GraphQL mutation and sorts the answer into
 * confirmed, retry or refused. Preview sets are turned away before any request is made. Otherwise
 * the report becomes a query with variables, goes out once, and sorted() judges the reply. Nothing
 * here loops or sleeps: a retry carries its reason and wait back to the caller.
 */
#include "providers/startgg_report.h"

#include <chrono>

#include "providers/network_error.h"
#include "providers/startgg_api.h"

namespace {

using namespace std::chrono_literals;

// Both mutations ask for the set's id and state, so a success returns an object under the
// mutation's name, which sorted() looks for.
const std::string REPORT_SET =
    "mutation ReportSet($setId: ID!, $winnerId: ID!, $gameData: [BracketSetGameDataInput]) {"
    " reportBracketSet(setId: $setId, winnerId: $winnerId, gameData: $gameData) { id state } }";
const std::string RESET_SET = "mutation ResetSet($setId: ID!) { resetSet(setId: $setId) { id state } }";

// The limit is an average over a minute: after its refusal a minute's wait
// brings the token back under it whoever else spent it.
constexpr std::chrono::milliseconds RATE_LIMIT_WAIT = 60s;

// An id as the documentation's examples send it: a number when it is one.
Json id_value(const std::string& id) {
  // Eighteen digits are at most 999999999999999999, which fits a long long, so std::stoll cannot
  // overflow; a longer id stays text. "12345" is sent as a number, "preview_1" as a string.
  const bool number = !id.empty() && id.size() <= 18 && id.find_first_not_of("0123456789") == std::string::npos;
  return number ? Json(std::stoll(id)) : Json(id);
}

Json variables_of(const ResultReport& report) {
  // RESET_SET declares only $setId, so a reopen sends no winner and no games.
  if (report.kind == ResultReport::Kind::reopen) return {{"setId", id_value(report.match_id)}};
  Json games = Json::array();
  for (std::size_t i = 0; i < report.game_winners.size(); ++i) {
    // Games count from 1: three winners are sent as gameNum 1, 2 and 3. With no winners recorded,
    // gameData is an empty array.
    games.push_back({{"winnerId", id_value(report.game_winners[i])}, {"gameNum", static_cast<int>(i + 1)}});
  }
  return {{"setId", id_value(report.match_id)}, {"winnerId", id_value(report.winner)}, {"gameData", games}};
}

ReportReply retry(std::string reason, std::chrono::milliseconds wait = 0ms) {
  return {ReportReply::Outcome::retry, std::move(reason), wait};
}

ReportReply refused(std::string reason) { return {ReportReply::Outcome::refused, std::move(reason), 0ms}; }

std::string what_of(const ResultReport& report) {
  return report.kind == ResultReport::Kind::reopen ? "the reset of set " + report.match_id
                                                   : "the result of set " + report.match_id;
}

// Judges the status before the kind and the kind before the data; only a reply that passes all
// three gives the default ReportReply, which means confirmed.
ReportReply sorted(const StartggReply& reply, const ResultReport& report) {
  using Kind = StartggReply::Kind;
  // Must come before the switch: a 503 that carries a message could be a named_error, and would be
  // refused for good instead of sent again.
  if (reply.status >= 500) {
    return retry("start.gg answered with status " + std::to_string(reply.status) + " (a fault on its side).");
  }
  switch (reply.kind) {
    case Kind::rate_limited:
      // The service's own wait wins: a Retry-After of 5 s becomes 5000 ms, and without one the
      // wait is 60000 ms.
      return retry("start.gg took no more requests for now: too many with this token (at most " +
                       std::to_string(STARTGG_REQUESTS_PER_MINUTE) + " a minute). (" +
                       (reply.message.empty() ? "status 429" : reply.message) + ")",
                   reply.retry_after ? std::chrono::milliseconds(*reply.retry_after) : RATE_LIMIT_WAIT);
    case Kind::token_refused:
      return refused(startgg_token_refused(reply.status));
    case Kind::named_error:
    case Kind::too_complex:
      return refused("start.gg refused " + what_of(report) + ": " + reply.message);
    case Kind::failed:
      return refused("start.gg answered " + what_of(report) + " with status " + std::to_string(reply.status) + ".");
    case Kind::unreadable:
      // The status was a success but the body does not show whether the set was taken, so the
      // report is sent again rather than refused.
      return retry("start.gg's reply was not one the program can read.");
    case Kind::data:
      break;
  }
  // These names must match the fields in RESET_SET and REPORT_SET, as GraphQL keys the reply's
  // data by them.
  const char* field = report.kind == ResultReport::Kind::reopen ? "resetSet" : "reportBracketSet";
  // The order matters: data may be null, so it is checked to be an object before the field is
  // looked up.
  const bool taken = reply.data.is_object() && reply.data.contains(field) && !reply.data.at(field).is_null();
  if (!taken) return refused("start.gg did not take " + what_of(report) + ": its reply holds no set.");
  return {};
}

}  // namespace

ReportReply report_to_startgg(const std::string& api_base, const std::string& token, HttpTimeouts timeouts,
                              CancelSignal* cancel, RequestBudget& budget, const ResultReport& report) {
  // rfind from position 0 tests only the start of the id. Returning here spends nothing of the
  // request budget.
  if (report.match_id.rfind("preview_", 0) == 0) {
    return refused("start.gg takes no result for this set yet: its phase has not started there (the set is "
                   "still a preview). Start the phase on start.gg and enter this result there; open the event "
                   "from start.gg again so that later results reach it.");
  }
  try {
    StartggApi api(api_base, token, report.match_id, timeouts, cancel, budget);
    const bool reopen = report.kind == ResultReport::Kind::reopen;
    return sorted(api.send(reopen ? RESET_SET : REPORT_SET, variables_of(report)), report);
  } catch (const NetworkError& error) {
    // A timeout leaves open whether the report arrived, so it is sent again.
    return retry(error.what());
  }
}
