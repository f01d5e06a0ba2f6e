/*
 * Polls a tournament from the Challonge API and turns the poll into either a replacement
 * Tournament or a BracketView. poll_challonge returns the two lists as sent; load_from_challonge
 * and challonge_bracket_view normalise both before anything else, so the helpers after that can
 * compare ids as text and find both player slots filled. The load then adds teams, adds matches
 * and replays results, and the replay looks up each match by the id it was added under. Both paths
 * build teams with participant_team and results with result_replay, which keeps a followed bracket
 * comparable with an imported one.
 */
#include "providers/challonge.h"

#include <algorithm>
#include <climits>
#include <numeric>
#include <optional>

#include "base/logger.h"
#include "engine/errors.h"
#include "engine/tournament.h"
#include "engine/uuid.h"
#include "providers/challonge_records.h"
#include "providers/imported_teams.h"
#include "providers/provider_json.h"
#include "providers/replay_plan.h"
#include "providers/url_encoding.h"

namespace {

const std::string PROVIDER = "challonge";
const std::string POLL_RECORD = "Challonge poll result";

// With exceptions switched off, Json::parse returns a discarded value for a broken body, so bad
// JSON and JSON of another kind, such as an object, end in the same "parse" failure.
Json parsed_list(const std::string& body, const std::string& tournament_id) {
  Json parsed = Json::parse(body, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_array()) throw TournamentProviderFail("parse", PROVIDER, tournament_id);
  return parsed;
}

// The first entry that `normalise` rejects ends the call with its exception, so a caller gets the
// complete list or nothing. An empty list is accepted and gives no records.
template <typename Normalise>
std::vector<Json> normalised(const Json& poll_result, const char* member, Normalise normalise) {
  const Json& entries = required_field(poll_result, member, POLL_RECORD);
  if (!entries.is_array()) throw RecordFormatError(POLL_RECORD, member, "is not a list");
  std::vector<Json> records;
  records.reserve(entries.size());
  for (const Json& entry : entries) records.push_back(normalise(entry));
  return records;
}

std::string text_of(const Json& record, const char* field) {
  return text_value(required_field(record, field, "Challonge record"), field, "Challonge record");
}

// The team of a participant, with a tricode not in `given`, which it joins.
Team participant_team(const Json& participant, std::vector<std::string>& given) {
  Team team;
  team.id = text_of(participant, "id");
  team.name = challonge_team_name(participant);
  // The tricode is made from "name" even where the team shows its "display_name". `given` grows
  // with each participant, so their order in the poll decides who gets a tricode that two names
  // would share.
  team.tricode = take_tricode(text_of(participant, "name"), given);
  return team;
}

void add_teams(Tournament& tournament, const std::vector<Json>& participants, const Logger& log) {
  std::vector<std::string> given;
  given.reserve(participants.size());
  for (const Json& participant : participants) {
    log.debug("found new team with id " + text_of(participant, "id"));
    add_imported_team(tournament, participant_team(participant, given));
  }
}

// Complete matches first, then open, then pending, each in the service's order.
void add_matches(Tournament& tournament, const std::vector<Json>& matches_list) {
  // The replay depends on this order: record_replay is given no match id, so the complete matches
  // have to stand first in the schedule, in the order in which they are replayed. A record in any
  // other state is not added.
  for (const std::string state : {"complete", "open", "pending"}) {
    for (const Json& record : matches_list) {
      if (text_of(record, "state") != state) continue;
      Match match(text_of(record, "id"));
      match.teams = {text_of(record, "player1_id"), text_of(record, "player2_id")};
      // The 1 holds only until update_match_history_from_challonge sets the best-of that the
      // scores call for.
      match.best_of = state == "complete" ? 1 : tournament.default_best_of;
      tournament.add_match(match);
    }
  }
}

// The games that recreate a complete match's result, loser's first, with the
// best-of that makes the last of them finish it.
ReplayPlan result_replay(const Json& record) {
  const std::vector<int> pieces = read_challonge_scores(text_of(record, "scores_csv"));
  const bool winner_named = record.contains("winner_id");
  const auto second_player = record.find("player2_id");
  // Without a winner_id, or with one that is not player2's, side 0 is taken as the winner's side.
  const bool second_won = winner_named && second_player != record.end() && *second_player == record.at("winner_id");
  const int winner_side = second_won ? 1 : 0;
  const long long total = std::accumulate(pieces.begin(), pieces.end(), 0LL);
  // A best of N is won with (N + 1) / 2 games, so N is twice the winner's games less one: 2-1
  // gives 2 * 2 - 1 = 3. With no winner named, the games played set the length: 1-1 gives 2.
  const long long best_of = winner_named ? 2LL * pieces.at(static_cast<std::size_t>(winner_side)) - 1 : total;

  ReplayPlan plan;
  plan.winner_side = winner_side;
  // A named winner without games leaves nothing to derive a length from: 0-2 with player1 as
  // winner gives 2 * 0 - 1 = -1. The plan then holds a single game for the winner's side and keeps
  // its default best_of.
  if (best_of < 1 || total == 0) {
    plan.games[static_cast<std::size_t>(winner_side)] = 1;
    return plan;
  }
  plan.best_of = static_cast<int>(std::min<long long>(best_of, INT_MAX));
  // at() throws for a score of one number, such as "3", and the callers then treat the result as
  // one that cannot be replayed.
  plan.games = {pieces.at(0), pieces.at(1)};
  plan.winner_named = winner_named;
  // Scores that contradict the winner would let games fall to the next match.
  return settled_replay_plan(plan);
}

// Gives the match inside the tournament, not a copy: what the caller writes to it changes the
// schedule.
Match& stored_match_of(Tournament& tournament, const Json& record) {
  const std::string id = text_of(record, "id");
  Match* match = tournament.matches.find(id);
  if (!match) throw ResourceNotFound("match", id);
  return *match;
}

std::string player_name(const Tournament& tournament, const Json& record, const char* field) {
  const std::string id = text_of(record, field);
  if (id == PLACEHOLDER_ID) return tournament.placeholder_team.get_name();
  // A player missing from the participants is still named in the message, by the bare id.
  const Team* team = tournament.teams.find(id);
  return team ? team->get_name() : id;
}

// Names the match as the operator knows it, says why its result cannot be
// replayed, and what the import left for the operator to do.
ChallongeReplayError replay_error(const Tournament& tournament, const Json& record, const std::exception& cause) {
  // The scores may be the very field that is missing or of the wrong type, so they are looked up
  // here without throwing.
  const auto scores = record.find("scores_csv");
  const std::string scores_csv = scores != record.end() && scores->is_string() ? scores->get<std::string>() : "";
  const std::string why = scores_csv.find(',') != std::string::npos
                              ? "its result \"" + scores_csv +
                                    "\" holds several sets in one score, which cannot be replayed game by game"
                              : cause.what();
  return ChallongeReplayError("The import stopped at the match " + player_name(tournament, record, "player1_id") +
                              " vs " + player_name(tournament, record, "player2_id") + " (Challonge match " +
                              text_of(record, "id") + "): " + why +
                              ". It and the complete matches after it are in the schedule without their "
                              "results; record those by hand.");
}

// A refused key is the usual cause of these two; say so with the status.
std::optional<std::string> access_hint(int status) {
  if (status != 401 && status != 403) return std::nullopt;
  return challonge_key_refused(status);
}

}  // namespace

std::string challonge_key_refused(int status) {
  return "Challonge answered with status " + std::to_string(status) +
         ": it refused the API key. Check the key in config.cfg (challonge_api_key), the key file, or the "
         "installation setting ZENTREL_CHALLONGE_FALLBACK_KEY.";
}

Json poll_challonge(const std::string& tournament_id, const std::string& api_key, const std::string& api_base,
                    HttpTimeouts timeouts, CancelSignal* cancel) {
  HttpClient client(api_base, timeouts, cancel);
  const std::string tournament_path = "/v1/tournaments/" + percent_encode(tournament_id);
  const std::string query = "?api_key=" + percent_encode(api_key);
  auto fetched = [&](const std::string& list) {
    HttpResponse reply = client.get(tournament_path + list + query);
    if (!reply.succeeded()) throw TournamentProviderFail("access", PROVIDER, tournament_id, access_hint(reply.status));
    return reply;
  };

  // Both requests have to succeed before either body is parsed, so an access failure of the second
  // is reported ahead of a malformed first list.
  const HttpResponse matches = fetched("/matches.json");
  const HttpResponse participants = fetched("/participants.json");

  Json result = Json::object();
  result["matches"] = parsed_list(matches.body, tournament_id);
  result["participants"] = parsed_list(participants.body, tournament_id);
  return result;
}

// Built apart and put in place whole: a malformed entry throws before the
// tournament changed.
ChallongeLoad load_from_challonge(Tournament& tournament, const Json& poll_result, const Logger& main_log) {
  const Logger log = main_log.root();
  Tournament fresh = emptied_for_import(tournament);
  log.debug("Loading teams");
  // Normalising has to stay outside the try below: there an exception only stops the load, and the
  // partly built tournament would still replace the old one.
  std::vector<Json> matches_list = normalised(poll_result, "matches", normalise_challonge_match);
  const std::vector<Json> participants = normalised(poll_result, "participants", normalise_challonge_participant);
  ChallongeLoad result;
  try {
    for (Json& record : matches_list) {
      // Has to happen before the matches are added, because the replay finds them by the ids in
      // this same list. Left empty, several such matches would share one id.
      if (text_of(record, "id").empty()) record["id"] = new_uuid_v4();
    }
    add_teams(fresh, participants, log);
    add_matches(fresh, matches_list);
    update_match_history_from_challonge(fresh, matches_list);
  } catch (const std::exception& error) {
    // A stopped load still replaces the tournament: the operator gets what could
    // be read and is told where it stopped.
    log.warning(std::string("Challonge import stopped: ") + error.what());
    result = {false, error.what()};
  }
  tournament = fresh;
  return result;
}

BracketView challonge_bracket_view(const Json& poll_result) {
  const std::vector<Json> matches_list = normalised(poll_result, "matches", normalise_challonge_match);
  const std::vector<Json> participants = normalised(poll_result, "participants", normalise_challonge_participant);
  BracketView view;
  std::vector<std::string> given;
  for (const Json& participant : participants) {
    Team team = participant_team(participant, given);
    // The id is copied first because the next line moves the team it belongs to.
    const std::string id = team.id;
    view.teams.set(id, std::move(team));
  }
  for (const Json& record : matches_list) {
    BracketMatch match;
    match.id = text_of(record, "id");
    // A match without an id cannot be told again from one poll to the next.
    if (match.id.empty()) continue;
    match.teams = {text_of(record, "player1_id"), text_of(record, "player2_id")};
    if (text_of(record, "state") == "complete") {
      try {
        match.result = result_replay(record);
        // Reached only when the replay plan could be made; otherwise the match stays in the view
        // with no result and a best_of of 0.
        match.best_of = match.result->best_of;
      } catch (const std::exception&) {
        // Several sets in one score: the import could not replay it either.
      }
    }
    view.matches.push_back(std::move(match));
  }
  return view;
}

void update_match_history_from_challonge(Tournament& tournament, const std::vector<Json>& matches_list) {
  auto guard = tournament.lock();
  // The history and, further down, the scores of each complete match start from nothing, so the
  // replay does not add to earlier games.
  tournament.game_history.clear();
  for (const Json& record : matches_list) {
    if (text_of(record, "state") != "complete") continue;
    try {
      Match& stored = stored_match_of(tournament, record);
      stored.scores = {0, 0};
      const ReplayPlan plan = result_replay(record);
      stored.best_of = plan.best_of;
      record_replay(tournament, plan);
    } catch (const std::exception& error) {
      // The first failure ends the function: results replayed before it stay, and the pending
      // matches below are not reached.
      throw replay_error(tournament, record, error);
    }
  }
  for (const Json& record : matches_list) {
    if (text_of(record, "state") != "pending") continue;
    Match& stored = stored_match_of(tournament, record);
    // Records from normalise_challonge_match hold both player fields, with the placeholder for an
    // open slot. For a record that lacks one, the slot keeps the team it had.
    stored.teams.resize(2, PLACEHOLDER_ID);
    if (record.contains("player1_id")) stored.teams[0] = text_of(record, "player1_id");
    if (record.contains("player2_id")) stored.teams[1] = text_of(record, "player2_id");
  }
}
