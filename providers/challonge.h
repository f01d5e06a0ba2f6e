#pragma once

#include <string>
#include <vector>

#include "engine/json.h"
#include "providers/http_client.h"

class LabelWriter;
class Tournament;

// Fetches a tournament from the Challonge API (version 1) at `api_base`: the
// matches, then the participants. Gives {"matches": [...], "participants": [...]},
// each the reply's list as sent.
//
// Raises TournamentProviderFail (provider "challonge", the tournament id) with
// "access" for a reply that is not a success (the participants are then not
// asked for) and "parse" for a body that is not a JSON list. A service that
// cannot be reached or does not answer in time raises NetworkError.
//
// The API key travels only in the query of the two requests: no error text and
// no log line holds it.
Json poll_challonge(const std::string& tournament_id, const std::string& api_key, const std::string& api_base,
                    HttpTimeouts timeouts = {});

// Replaces the tournament with a polled Challonge tournament, then writes the
// labels (only once the store is complete and its lock released). False, with a
// WARNING record, when the poll cannot become a tournament (the store then keeps
// what was added before the failure).
bool load_from_challonge(Tournament& tournament, const Json& poll_result, LabelWriter& labels);
// Replays the finished matches' results and fills pending matches' teams.
void update_match_history_from_challonge(Tournament& tournament, const std::vector<Json>& matches_list);
