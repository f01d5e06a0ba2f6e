#pragma once

#include <string>
#include <vector>

#include "engine/match.h"
#include "engine/ordered_map.h"
#include "engine/team.h"
#include "providers/bracket_view.h"
#include "providers/http_client.h"

class CancelSignal;
class Tournament;

// A championship as read from FACEIT: its matches in schedule order (finished,
// then in progress, then the rest) and its teams in the order they were found.
struct FaceitPoll {
  std::vector<Match> matches;
  OrderedMap<std::string, Team> teams;
};

// Reads a championship from the FACEIT championships API at `api_base`: the
// subscriptions, the championship, then each group's bracket. Changes nothing in
// the store.
//
// Raises TournamentProviderFail (provider "FACEIT", the championship id) with
// "retrieve" and the service's error text for status 400, "access" for any other
// reply that is not a success, "parse" for a body that is not JSON (or a
// subscriptions or championship body that is empty). A reply without the fields
// the import reads raises RecordFormatError; a name that leaves nothing for a
// tricode, TricodeError; a service that cannot be reached or does not answer in
// time, NetworkError; a `cancel` signalled meanwhile, RequestCancelled.
FaceitPoll poll_faceit(const std::string& championship_id, const std::string& api_base, HttpTimeouts timeouts = {},
                       CancelSignal* cancel = nullptr);

// The poll as a view of the bracket (the poll's match order), for following the
// championship: its teams, and each finished match's result as the load replays it.
BracketView faceit_bracket_view(const FaceitPoll& poll_result);

// Replaces the tournament with a polled championship and replays its results.
// Built apart and put in place whole: a load that throws leaves the tournament
// as it was.
void load_from_faceit(Tournament& tournament, const FaceitPoll& poll_result);
