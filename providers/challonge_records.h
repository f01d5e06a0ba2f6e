#pragma once

#include <string>
#include <vector>

#include "engine/json.h"

// The records of the Challonge API (version 1) as the import reads them.

// The match of one entry of the matches reply ({"match": {...}}): the same object
// with "id" as text, "player1_id" and "player2_id" as text or the placeholder id
// when the slot is open (missing, null or empty), and "winner_id" as text when
// present and removed when null. Throws RecordFormatError for a malformed entry.
Json normalise_challonge_match(const Json& entry);

// The participant of one entry of the participants reply ({"participant": {...}})
// with "id" as text, replaced by its first group player id when it has one
// (group stages name players by that id).
Json normalise_challonge_participant(const Json& entry);

// The team name of a participant: "display_name", or "name" for older
// tournaments, which have no display name.
std::string challonge_team_name(const Json& participant);

// The whole numbers of "scores_csv" ("2-1"), split at every hyphen; sets of one
// game each ("1-0,0-1,1-0", as results are reported) give the games each side
// won ({2, 1}). Throws RecordFormatError for a piece that is not a whole number
// (as in the several sets "11-4,11-5") or above MAX_CHALLONGE_SCORE.
std::vector<int> read_challonge_scores(const std::string& scores_csv);

// More games than any real series has; a larger score would make the replay
// record millions of games.
inline constexpr int MAX_CHALLONGE_SCORE = 999;
