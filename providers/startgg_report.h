#pragma once

#include <string>

#include "providers/http_client.h"
#include "providers/result_report.h"

class CancelSignal;
class RequestBudget;

// Sends one report about a start.gg set with `token`, within `budget`: a result
// as the reportBracketSet mutation (the winner's entrant id and one game entry
// per game, in the order played), a reopen as resetSet. The ids travel as
// variables, never in the query's text; the token only in the Authorization
// header, so no reason holds it.
//
// Confirmed once the service gives the set back. Sent again later: a service
// not reached or too slow, a 5xx, the rate-limit refusal (with a minute's wait
// unless it named one). Refused: a refused token, a set still a preview (its
// phase has not started), and every error the service names. Only a cancel
// throws (RequestCancelled).
ReportReply report_to_startgg(const std::string& api_base, const std::string& token, HttpTimeouts timeouts,
                              CancelSignal* cancel, RequestBudget& budget, const ResultReport& report);
