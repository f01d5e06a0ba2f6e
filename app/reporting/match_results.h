#pragma once

#include <string>

#include "app/reporting/outbox.h"
#include "engine/tournament.h"

// The result a bracket service is to hold of each finished match of the
// tournament, as a report: the two teams, the winner and each game's winner in
// the order played. A tie and a match with a team still to be decided have
// none. One pass over the game history.
Outbox::Results match_results(const TournamentFields& tournament);

// "Alpha vs Bravo", as the outbox lists the match.
std::string match_name(const TournamentFields& tournament, const std::string& match_id);

// The games each side won, first team first: "2-1".
std::string report_score(const ResultReport& report);
