/*
 * Fetches a championship's subscriptions, its own record and one bracket per group, and has a
 * builder turn the parsed replies into a poll of teams and matches. The poll then becomes either a
 * view for following the bracket or a tournament whose finished matches are replayed game by game.
 * Both take a finished match's games from the same plan, so they agree on its result. Fetching
 * touches no tournament, and loading sends no request.
 */
#include "providers/faceit.h"

#include "engine/errors.h"
#include "engine/tournament.h"
#include "providers/faceit_poll_builder.h"
#include "providers/imported_teams.h"
#include "providers/provider_json.h"
#include "providers/replay_plan.h"
#include "providers/url_encoding.h"

namespace {

const std::string PROVIDER = "FACEIT";

// Null, "", {}, [], false and 0 all count as empty, so a successful reply whose whole body is 0 or
// [] is refused as a parse failure.
bool empty_value(const Json& value) {
  if (value.is_null()) return true;
  if (value.is_string()) return value.get_ref<const std::string&>().empty();
  if (value.is_object() || value.is_array()) return value.empty();
  if (value.is_boolean()) return !value.get<bool>();
  if (value.is_number()) return value.get<double>() == 0;
  return false;
}

Json parsed(const std::string& body, const std::string& championship_id) {
  // With exceptions off, bad JSON comes back as a discarded value, which becomes a failure naming
  // the championship.
  Json document = Json::parse(body, nullptr, false);
  if (document.is_discarded()) throw TournamentProviderFail("parse", PROVIDER, championship_id);
  return document;
}

Json parsed_not_empty(const std::string& body, const std::string& championship_id) {
  Json document = parsed(body, championship_id);
  if (empty_value(document)) throw TournamentProviderFail("parse", PROVIDER, championship_id);
  return document;
}

// The service's own error text of a bracket's 400 reply; the body itself when
// it carries none.
std::string bracket_error_text(const std::string& body) {
  const Json document = Json::parse(body, nullptr, false);
  if (document.is_object()) {
    const auto errors = document.find("errors");
    if (errors != document.end() && errors->is_array() && !errors->empty() && errors->front().is_object()) {
      const auto message = errors->front().find("message");
      if (message != errors->front().end() && message->is_string()) return message->get<std::string>();
    }
  }
  return body;
}

std::vector<std::string> group_ids(const Json& championship) {
  const Json& groups = required_field(required_field(championship, "payload", "FACEIT championship"), "groups",
                                      "FACEIT championship");
  // On a list, items() would yield the indices, and "0" and "1" would be requested as group ids.
  if (!groups.is_object()) throw RecordFormatError("FACEIT championship", "groups", "is not an object");
  std::vector<std::string> ids;
  for (const auto& [id, group] : groups.items()) ids.push_back(id);
  return ids;
}

Json fetched_bracket(HttpClient& client, const std::string& target, const std::string& championship_id) {
  const HttpResponse reply = client.get(target);
  if (reply.status == 400) {
    throw TournamentProviderFail("retrieve", PROVIDER, championship_id, bracket_error_text(reply.body));
  }
  if (!reply.succeeded()) throw TournamentProviderFail("access", PROVIDER, championship_id);
  // An empty document passes here; the builder then refuses it for its missing payload.
  return parsed(reply.body, championship_id);
}

// Keeps the teams and the best-of but drops the result, since the load produces results by
// recording games on an unplayed match.
Match reset_copy(const Match& match) {
  Match copy = match;
  copy.finished = false;
  copy.in_progress = false;
  copy.scores = {0, 0};
  copy.winner = WINNER_NONE;
  return copy;
}

// The games of a finished match, repaired so that recording them finishes it on
// the last one.
ReplayPlan result_replay(const Match& match) {
  Match repaired = match;
  repaired.ensure_safe_scores();
  ReplayPlan plan;
  plan.best_of = repaired.best_of;
  // Repaired scores of 1-2 in a best-of 3 with winner 1 give games {1, 2}: side 0's game is
  // recorded first, then side 1's two, the last of which finishes the match.
  plan.winner_side = repaired.winner == 1 ? 1 : 0;
  plan.games = repaired.scores;
  return settled_replay_plan(plan);
}

}  // namespace

FaceitPoll poll_faceit(const std::string& championship_id, const std::string& api_base, HttpTimeouts timeouts,
                       CancelSignal* cancel) {
  HttpClient client(api_base, timeouts, cancel);
  const std::string championship_path = "/championships/v1/championship/" + percent_encode(championship_id);
  const HttpResponse subscriptions = client.get(championship_path + "/subscription");
  const HttpResponse championship = client.get(championship_path);
  // Both replies are tested for 400 before either is tested for success, so a 400 with its text
  // wins: subscriptions 500 and championship 400 raise "retrieve", not "access".
  for (const HttpResponse* reply : {&subscriptions, &championship}) {
    if (reply->status == 400) throw TournamentProviderFail("retrieve", PROVIDER, championship_id, reply->body);
  }
  for (const HttpResponse* reply : {&subscriptions, &championship}) {
    if (!reply->succeeded()) throw TournamentProviderFail("access", PROVIDER, championship_id);
  }
  const Json subscriptions_document = parsed_not_empty(subscriptions.body, championship_id);
  const Json championship_document = parsed_not_empty(championship.body, championship_id);

  FaceitPollBuilder builder;
  // Must come before the brackets: a team already known by its id keeps its roster there, while
  // one first met in a bracket is added without players.
  builder.add_subscriptions(subscriptions_document);
  for (const std::string& group : group_ids(championship_document)) {
    const std::string target = championship_path + "/group/" + percent_encode(group) + "/bracket";
    builder.add_bracket(fetched_bracket(client, target, championship_id));
  }
  return builder.result();
}

BracketView faceit_bracket_view(const FaceitPoll& poll_result) {
  BracketView view;
  view.teams = poll_result.teams;
  for (const Match& match : poll_result.matches) {
    BracketMatch followed;
    followed.id = match.id;
    followed.teams = match.teams;
    followed.best_of = match.best_of;
    if (match.finished) followed.result = result_replay(match);
    view.matches.push_back(std::move(followed));
  }
  return view;
}

// Built apart and put in place whole, so a failed load changes nothing.
void load_from_faceit(Tournament& tournament, const FaceitPoll& poll_result) {
  Tournament fresh = emptied_for_import(tournament);
  for (const auto& [id, team] : poll_result.teams) fresh.add_team(team);
  for (const Match& match : poll_result.matches) fresh.add_match(reset_copy(match));
  // Games are recorded on whichever match is in play, so this relies on the poll's order, finished
  // matches first, and on each plan finishing its match before the next one is replayed.
  for (const Match& match : poll_result.matches) {
    if (!match.finished) continue;
    const ReplayPlan plan = result_replay(match);
    // Only scores the repair cannot make replayable change the series length.
    fresh.matches.at(match.id).best_of = plan.best_of;
    record_replay(fresh, plan);
  }
  tournament = fresh;
}
