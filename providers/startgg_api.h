#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "engine/json.h"
#include "providers/http_client.h"

class CancelSignal;
class RequestBudget;

// The provider's name in errors and texts.
inline const std::string STARTGG = "start.gg";

// Where a refused token is replaced.
inline const std::string STARTGG_TOKEN_PAGE = "https://start.gg/admin/profile/developer";

// start.gg's limits: 80 requests per 60 s on average for one token, and 1000
// objects in one reply, nested ones included.
inline constexpr int STARTGG_REQUESTS_PER_MINUTE = 80;
inline constexpr int STARTGG_OBJECTS_PER_REQUEST = 1000;

// The process's request budget for start.gg: every import and poll shares it,
// as the service counts the token's requests, not ours.
RequestBudget& startgg_request_budget();

// What one request to start.gg came back with, sorted by what the caller can do
// about it.
struct StartggReply {
  enum class Kind {
    data,           // a success: `data` holds the reply's "data" (null when it had none)
    rate_limited,   // a 429 or the "Rate limit exceeded" refusal
    too_complex,    // refused for too many objects in one reply
    token_refused,  // a bare 400, 401 or 403: the token may have expired
    named_error,    // an error the service names in `message`
    failed,         // any other status that is not a success, without a message
    unreadable,     // a success whose body is not a JSON object
  };
  Kind kind = Kind::data;
  int status = 0;
  std::string message;  // the service's first error message, when it gave one
  Json data;
  std::optional<std::chrono::seconds> retry_after;  // the service's Retry-After, when sent
};

// For the operator: start.gg refused the token with `status`.
std::string startgg_token_refused(int status);

// start.gg's GraphQL API (POST {api}/gql/alpha) with one token. Every request
// first takes a token of `budget`. The token travels only in the Authorization
// header: no error text and no log line holds it.
//
// Failures raise TournamentProviderFail (provider "start.gg", `code`): "access"
// for a refused token (a bare 400, 401 or 403: it may have expired) and any other
// reply that is not a success, "retrieve" for a rate-limit refusal or an error
// the service names, "parse" for a reply that is not the expected shape. A
// service that cannot be reached raises NetworkError; a cancel, RequestCancelled.
class StartggApi {
 public:
  StartggApi(const std::string& api_base, std::string token, std::string code, HttpTimeouts timeouts,
             CancelSignal* cancel, RequestBudget& budget);

  // The reply's "data" object for one query; a refusal for too many objects is
  // an error the service names.
  Json data(const std::string& query, const Json& variables);

  // Every node of a paged connection, page after page: the query gets "page" and
  // "perPage" added to `variables`, and the connection is read at `path` inside
  // the data (a null on the way is a reply not of the expected shape). A refusal
  // for too many objects halves perPage and asks for the same page again; later
  // pages keep the smaller size.
  std::vector<Json> nodes(const std::string& query, Json variables, const std::vector<std::string>& path,
                          int per_page);

  // One request, within the budget, and what came back; only an unreachable
  // service (NetworkError) and a cancel throw.
  StartggReply send(const std::string& query, const Json& variables);

  // A reply not of the expected shape, saying which part.
  [[noreturn]] void unexpected(const std::string& what) const;

 private:
  // As data(), but a refusal for too many objects sets `too_many` and gives null.
  Json data_within_limit(const std::string& query, const Json& variables, bool& too_many);

  HttpClient client_;
  std::string token_;
  std::string code_;
  CancelSignal* cancel_;
  RequestBudget& budget_;
};
