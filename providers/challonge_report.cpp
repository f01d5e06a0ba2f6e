/*
 * Sends one match result, or the reopening of a match, to Challonge and sorts the outcome into
 * done, retry or refused. A result takes two requests: the match is fetched first to learn which
 * team the service holds as player1, then the scores are written from that side and put back. Each
 * response passes through failure_of, which decides whether trying again can help, and a
 * NetworkError becomes a retry as well.
 */
#include "providers/challonge_report.h"

#include <optional>

#include "engine/json.h"
#include "providers/challonge.h"
#include "providers/challonge_records.h"
#include "providers/network_error.h"
#include "providers/url_encoding.h"

namespace {

using namespace std::chrono_literals;

// A wait of 0 means that the service named no delay.
ReportReply retry(std::string reason, std::chrono::milliseconds wait = 0ms) {
  return {ReportReply::Outcome::retry, std::move(reason), wait};
}

ReportReply refused(std::string reason) { return {ReportReply::Outcome::refused, std::move(reason), 0ms}; }

// The service's list of errors ({"errors": ["...", ...]}), joined; empty when there is none.
std::string errors_of(const std::string& body) {
  // A body that is not JSON, such as an HTML error page, parses to a discarded value, which is no
  // object and so gives the empty text.
  const Json reply = Json::parse(body, nullptr, false);
  if (!reply.is_object() || !reply.contains("errors") || !reply.at("errors").is_array()) return "";
  std::string joined;
  for (const Json& error : reply.at("errors")) {
    if (!error.is_string()) continue;
    joined += (joined.empty() ? "" : "; ") + error.get<std::string>();
  }
  return joined;
}

// What a reply that is not a success means for the report; nothing for a success.
std::optional<ReportReply> failure_of(const HttpResponse& response, const ResultReport& report,
                                      const std::string& tournament_id) {
  const int status = response.status;
  if (response.succeeded()) return std::nullopt;
  const std::string what = report.kind == ResultReport::Kind::reopen ? "the reopening of match " + report.match_id
                                                                     : "the result of match " + report.match_id;
  // Only these statuses are worth another try with the same report. A 429 whose retry_after is 30
  // seconds gives a retry with that wait; the statuses handled below are refused, since the same
  // request would meet the same answer.
  if (status >= 500 || status == 429) {
    return retry("Challonge answered " + what + " with status " + std::to_string(status) +
                     (status == 429 ? " (too many requests)." : " (a fault on its side)."),
                 response.retry_after.value_or(0s));
  }
  if (status == 401 || status == 403) return refused(challonge_key_refused(status));
  if (status == 404) {
    return refused("Challonge has no match " + report.match_id + " in the tournament " + tournament_id +
                   " (status 404): it may have been removed or the bracket reset on the site.");
  }
  if (status == 422) {
    const std::string errors = errors_of(response.body);
    return refused("Challonge refused " + what + " (status 422)" + (errors.empty() ? "." : ": " + errors));
  }
  return refused("Challonge answered " + what + " with status " + std::to_string(status) + ".");
}

// "match[field]=value&..." with both sides encoded.
std::string form(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string body;
  // The names need encoding too, because they contain square brackets.
  for (const auto& [name, value] : fields) {
    body += (body.empty() ? "" : "&") + percent_encode(name) + "=" + percent_encode(value);
  }
  return body;
}

ReportReply reported(HttpClient& client, const std::string& match_path, const std::string& query,
                     const std::string& tournament_id, const ResultReport& report) {
  const HttpResponse shown = client.get(match_path + ".json" + query);
  if (auto failure = failure_of(shown, report, tournament_id)) return *failure;
  const Json entry = Json::parse(shown.body, nullptr, false);
  std::string player1;
  std::string player2;
  try {
    // Normalising gives the player ids as text, which is what side_of compares with the report's
    // team ids.
    const Json match = normalise_challonge_match(entry);
    player1 = match.at("player1_id").get<std::string>();
    player2 = match.at("player2_id").get<std::string>();
  } catch (const std::exception&) {
    return retry("Challonge's reply about match " + report.match_id + " was not one the program can read.");
  }
  // True stands for player1, false for player2, and no value for a team that is not in this match.
  auto side_of = [&](const std::string& team) -> std::optional<bool> {
    if (team == player1) return true;
    if (team == player2) return false;
    return std::nullopt;
  };
  const ReportReply other_players = refused("Challonge's match " + report.match_id +
                                            " has other players than this match here: open the tournament from "
                                            "Challonge again, or enter this result on challonge.com.");
  // This tests whether there is a side at all, not which one: a winner who is player2 gives an
  // optional holding false, which passes.
  if (!side_of(report.winner)) return other_players;
  std::string scores_csv;
  // Each game becomes a set of its own, seen from player1: games won by player1, player2 and
  // player1 give "1-0,0-1,1-0", which read_challonge_scores reads back as {2, 1}. A game won by a
  // team outside the match stops the report before anything is sent.
  for (const std::string& game_winner : report.game_winners) {
    const std::optional<bool> first = side_of(game_winner);
    if (!first) return other_players;
    scores_csv += std::string(scores_csv.empty() ? "" : ",") + (*first ? "1-0" : "0-1");
  }
  const HttpResponse updated = client.put_form(
      match_path + ".json" + query, form({{"match[scores_csv]", scores_csv}, {"match[winner_id]", report.winner}}));
  if (auto failure = failure_of(updated, report, tournament_id)) return *failure;
  return {};
}

}  // namespace

ReportReply report_to_challonge(const std::string& tournament_id, const std::string& api_key,
                                const std::string& api_base, HttpTimeouts timeouts, CancelSignal* cancel,
                                const ResultReport& report) {
  try {
    HttpClient client(api_base, timeouts, cancel);
    const std::string match_path =
        "/v1/tournaments/" + percent_encode(tournament_id) + "/matches/" + percent_encode(report.match_id);
    const std::string query = "?api_key=" + percent_encode(api_key);
    // Only a result needs the players looked up first; a reopening is one POST with an empty form.
    if (report.kind == ResultReport::Kind::result) return reported(client, match_path, query, tournament_id, report);
    const HttpResponse reopened = client.post_form(match_path + "/reopen.json" + query, "");
    if (auto failure = failure_of(reopened, report, tournament_id)) return *failure;
    return {};
  } catch (const NetworkError& error) {
    // Only a NetworkError turns into a reply here; any other exception goes on to the caller.
    return retry(error.what());
  }
}
