#pragma once

#include <string>
#include <vector>

#include "base/logger.h"
#include "engine/errors.h"
#include "engine/json.h"
#include "providers/bracket_view.h"
#include "providers/http_client.h"

class CancelSignal;
class Tournament;

// Fetches a tournament from the Challonge API (version 1) at `api_base`: the
// matches, then the participants. Gives {"matches": [...], "participants": [...]},
// each the reply's list as sent.
//
// Raises TournamentProviderFail (provider "challonge", the tournament id) with
// "access" for a reply that is not a success (the participants are then not
// asked for; a 401 or 403 adds the status and that the key was refused) and
// "parse" for a body that is not a JSON list. A service that
// cannot be reached or does not answer in time raises NetworkError.
//
// The API key travels only in the query of the two requests: no error text and
// no log line holds it. A `cancel` signalled meanwhile raises RequestCancelled.
Json poll_challonge(const std::string& tournament_id, const std::string& api_key, const std::string& api_base,
                    HttpTimeouts timeouts = {}, CancelSignal* cancel = nullptr);

// For the operator: Challonge refused the API key with `status` (401 or 403).
std::string challonge_key_refused(int status);

// What a Challonge load did. A load that stopped keeps what it built up to the
// failure (teams and schedule, results up to the match that stopped it).
struct ChallongeLoad {
  bool complete = true;
  std::string stop_reason;  // when not complete: for the operator, which match stopped it and why
};

// A complete match whose result cannot be replayed game by game; the text names
// the match by its teams and id, says why, and what the operator has to do.
class ChallongeReplayError : public ZentrelError {
 public:
  explicit ChallongeReplayError(const std::string& message) : ZentrelError(message) {}
  std::string kind() const override { return "ChallongeReplayError"; }
};

// Replaces the tournament with a polled Challonge tournament, built apart and put
// in place whole: a malformed entry throws and leaves the tournament as it was.
// A load that stops later (a result that cannot be replayed, a name without a
// tricode) still takes the place of the tournament and says why. Writes no
// labels: whoever puts the result in the store decides about them.
// Its records go to `log` under the name "root".
ChallongeLoad load_from_challonge(Tournament& tournament, const Json& poll_result, const Logger& log);
// The poll as a view of the bracket (the service's match order), for following
// the tournament: the same teams and tricodes as the import gives, and each
// complete match's result as the import replays it. Throws RecordFormatError for
// a malformed entry.
BracketView challonge_bracket_view(const Json& poll_result);

// Replays the finished matches' results and fills pending matches' teams. Throws
// ChallongeReplayError for a complete match whose result cannot be replayed.
void update_match_history_from_challonge(Tournament& tournament, const std::vector<Json>& matches_list);
