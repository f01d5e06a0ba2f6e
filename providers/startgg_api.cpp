/*
 * Sends GraphQL queries to start.gg and sorts the replies into data or a kind of failure. Both
 * data, for a single query, and nodes, for a paged list, go through data_within_limit, which calls
 * send and turns most failures into TournamentProviderFail. A reply refused as too complex is
 * handed back instead, because nodes can ask for smaller pages while data has to give up. Each
 * send first takes a token from the request budget, so paging waits there when the limit is
 * reached.
 */
#include "providers/startgg_api.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "engine/errors.h"
#include "providers/request_budget.h"

namespace {

// std::tolower is undefined for negative values, so each character passes through unsigned char.
std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The first error message of a GraphQL reply, or of start.gg's
// {"success": false, "message": ...} form; empty when the reply has none.
std::string error_message(const Json& reply) {
  if (!reply.is_object()) return "";
  const auto errors = reply.find("errors");
  if (errors != reply.end() && errors->is_array()) {
    for (const Json& error : *errors) {
      if (error.is_object() && error.contains("message") && error.at("message").is_string()) {
        return error.at("message").get<std::string>();
      }
    }
    // Must not be empty: send takes an empty message for a reply without an error. An errors list
    // with no usable text still counts as one.
    return "start.gg reported an error without a message";
  }
  const auto success = reply.find("success");
  if (success != reply.end() && success->is_boolean() && !success->get<bool>()) {
    const auto message = reply.find("message");
    return message != reply.end() && message->is_string() ? message->get<std::string>() : "the request failed";
  }
  return "";
}

bool says_rate_limit(const std::string& message) { return lowered(message).find("rate limit") != std::string::npos; }

// Both phrases must appear, in any case: "Query complexity is too high" matches, a mere mention of
// complexity does not.
bool says_too_complex(const std::string& message) {
  const std::string text = lowered(message);
  return text.find("complexity") != std::string::npos && text.find("too high") != std::string::npos;
}

std::string rate_refused(const std::string& message) {
  return "start.gg refused the request: too many requests with this token (at most " +
         std::to_string(STARTGG_REQUESTS_PER_MINUTE) + " a minute). Wait a minute, then import again. (" +
         message + ")";
}

}  // namespace

std::string startgg_token_refused(int status) {
  return "start.gg refused the token (status " + std::to_string(status) +
         "). It may have expired: a token lasts a year. Make a new one at " + STARTGG_TOKEN_PAGE +
         " and put it in config.cfg (startgg_token) or the key file, then start Zentrel again.";
}

// Built on the first call and shared by all callers in the process, so that separate StartggApi
// objects using it count against one limit.
RequestBudget& startgg_request_budget() {
  static RequestBudget budget(STARTGG_REQUESTS_PER_MINUTE, std::chrono::seconds(60));
  return budget;
}

// The budget is held by reference and the cancel signal by pointer, so both must outlive this
// object.
StartggApi::StartggApi(const std::string& api_base, std::string token, std::string code, HttpTimeouts timeouts,
                       CancelSignal* cancel, RequestBudget& budget)
    : client_(api_base, timeouts, cancel),
      token_(std::move(token)),
      code_(std::move(code)),
      cancel_(cancel),
      budget_(budget) {}

// Always throws. Callers rely on that and use the checked value right after the call without
// returning.
void StartggApi::unexpected(const std::string& what) const {
  throw TournamentProviderFail("parse", STARTGG, code_, "The reply's " + what + " is not what the import expects.");
}

// A single query has no page size to reduce, so a reply with too many objects is final here.
Json StartggApi::data(const std::string& query, const Json& variables) {
  bool too_many = false;
  Json data = data_within_limit(query, variables, too_many);
  if (too_many) {
    throw TournamentProviderFail("retrieve", STARTGG, code_, "start.gg said the reply would hold too many objects.");
  }
  return data;
}

// Reports a refusal by the service as a kind instead of throwing; a cancel while waiting for the
// budget still throws.
StartggReply StartggApi::send(const std::string& query, const Json& variables) {
  budget_.take(cancel_, client_.host());
  const HttpResponse response =
      client_.post_json("/gql/alpha", Json{{"query", query}, {"variables", variables}}.dump(), token_);
  // The false turns off parse exceptions: a body that is not JSON, such as a proxy's HTML page,
  // becomes a discarded value that is checked below.
  const Json reply = Json::parse(response.body, nullptr, false);
  StartggReply sorted;
  sorted.status = response.status;
  sorted.retry_after = response.retry_after;
  sorted.message = reply.is_discarded() ? "" : error_message(reply);
  using Kind = StartggReply::Kind;
  // start.gg answers an expired or unknown token with a bare 400.
  const bool bare_refusal = response.status == 401 || response.status == 403 ||
                            (response.status == 400 && sorted.message.empty());
  // The order decides overlapping cases. Rate limits and complexity are known by their text under
  // any status, so they come before the status checks. A 401 or 403 means the token even with a
  // message, while a 400 with a message falls through to named_error.
  if (response.status == 429 || says_rate_limit(sorted.message)) {
    sorted.kind = Kind::rate_limited;
  } else if (says_too_complex(sorted.message)) {
    sorted.kind = Kind::too_complex;
  } else if (bare_refusal) {
    sorted.kind = Kind::token_refused;
  } else if (!sorted.message.empty()) {
    sorted.kind = Kind::named_error;
  } else if (!response.succeeded()) {
    // An unsuccessful status without a message, such as a 502 with an HTML body, ends here and
    // keeps its status for the operator.
    sorted.kind = Kind::failed;
  } else if (reply.is_discarded() || !reply.is_object()) {
    sorted.kind = Kind::unreadable;
  } else {
    const auto found = reply.find("data");
    if (found != reply.end()) sorted.data = *found;
  }
  return sorted;
}

// Sets too_many but never clears it, so the caller passes it in as false. When it comes back true,
// the returned null is no data.
Json StartggApi::data_within_limit(const std::string& query, const Json& variables, bool& too_many) {
  StartggReply reply = send(query, variables);
  switch (reply.kind) {
    // The message can be empty only when the status was 429, since the other way to this kind is
    // by the message's text.
    case StartggReply::Kind::rate_limited:
      throw TournamentProviderFail("retrieve", STARTGG, code_,
                                   rate_refused(reply.message.empty() ? "status 429" : reply.message));
    case StartggReply::Kind::too_complex:
      too_many = true;
      return nullptr;
    case StartggReply::Kind::token_refused:
      throw TournamentProviderFail("access", STARTGG, code_, startgg_token_refused(reply.status));
    case StartggReply::Kind::named_error:
      throw TournamentProviderFail("retrieve", STARTGG, code_, "start.gg said: " + reply.message);
    case StartggReply::Kind::failed:
      throw TournamentProviderFail("access", STARTGG, code_,
                                   "start.gg answered with status " + std::to_string(reply.status) + ".");
    case StartggReply::Kind::unreadable:
      throw TournamentProviderFail("parse", STARTGG, code_);
    case StartggReply::Kind::data:
      break;
  }
  if (!reply.data.is_object()) unexpected("data");
  return std::move(reply.data);
}

// `path` names the objects from the reply's data down to the list, such as event, then entrants.
// `variables` is a copy, so the page fields added here do not reach the caller.
std::vector<Json> StartggApi::nodes(const std::string& query, Json variables, const std::vector<std::string>& path,
                                    int per_page) {
  std::vector<Json> nodes;
  // pages starts at 1 so that the first request goes out; after that the replies set it.
  for (long long page = 1, pages = 1; page <= pages;) {
    variables["page"] = page;
    variables["perPage"] = per_page;
    bool too_many = false;
    const Json data = data_within_limit(query, variables, too_many);
    if (too_many) {
      // Halving 96 gives 48, 24, 12, 6, 3 and 1. Half of 1 would be 0, so the loop ends with an
      // error here.
      if (per_page == 1) unexpected("size (start.gg refused even one " + path.back() + " node as too many objects)");
      per_page /= 2;
      continue;
    }
    // A pointer, because it is moved one step deeper per name. It points into `data`, which lives
    // until this round ends.
    const Json* connection = &data;
    for (const std::string& step : path) {
      if (!connection->is_object() || !connection->contains(step) || !connection->at(step).is_object()) {
        unexpected(step);
      }
      connection = &connection->at(step);
    }
    const auto page_info = connection->find("pageInfo");
    const auto page_nodes = connection->find("nodes");
    if (page_info == connection->end() || !page_info->is_object()) unexpected(path.back() + " pageInfo");
    if (page_nodes == connection->end() || !page_nodes->is_array()) unexpected(path.back() + " nodes");
    const auto total_pages = page_info->find("totalPages");
    if (total_pages == page_info->end() || !total_pages->is_number_integer()) {
      unexpected(path.back() + " totalPages");
    }
    // Read anew from each reply, so a list that grows during the import moves the end along.
    pages = total_pages->get<long long>();
    for (const Json& node : *page_nodes) nodes.push_back(node);
    // A page without nodes ends the list, whatever the count said.
    if (page_nodes->empty()) break;
    ++page;
  }
  return nodes;
}
