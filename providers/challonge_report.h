#pragma once

#include <string>

#include "providers/http_client.h"
#include "providers/result_report.h"

class CancelSignal;

// Sends one report about a match of the Challonge (API v1) tournament
// `tournament_id`. A result first reads the match, as the service's sides may
// not be the match's order here (the operator may have swapped them), then
// updates it: `scores_csv` one "1-0" or "0-1" per game in the order played,
// player 1's score first, and `winner_id`. A reopen reopens the match.
//
// The API key travels only in the query, as the import sends it: no reason
// holds it. Confirmed on a success. Sent again later: a service not reached or
// too slow, a 5xx, a 429 (with its Retry-After). Refused: 401/403 (the key),
// 404 (no such match), 422 (the service's errors, shown), any other status, and
// a match whose players on the service are not the report's. Only a cancel
// throws (RequestCancelled).
ReportReply report_to_challonge(const std::string& tournament_id, const std::string& api_key,
                                const std::string& api_base, HttpTimeouts timeouts, CancelSignal* cancel,
                                const ResultReport& report);
