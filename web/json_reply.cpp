/*
 * Serialises JSON and puts it into a WebResponse. Both text overloads set status and headers
 * through one helper and differ only in which body field takes the text; the Json overload
 * serialises first, then joins the string one.
 */
#include "web/json_reply.h"

#include <utility>

// Indent -1 keeps everything on one line. The library's default error handler would throw on
// invalid UTF-8.
std::string json_text(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

Json message_body(const std::string& message) {
  Json body = Json::object();
  body["message"] = message;
  return body;
}

std::string message_text(const std::string& message) { return json_text(message_body(message)); }

namespace {

void json_head(WebResponse& response, int status) {
  response.status = status;
  response.set_header("Cache-Control", "no-store");
  response.set_header("Content-Type", "application/json");
}

}  // namespace

void send_json_text(WebResponse& response, std::string text, int status) {
  json_head(response, status);
  response.body = std::move(text);  // moved in: set_content would copy it
}

void send_json_text(WebResponse& response, std::shared_ptr<const std::string> text, int status) {
  json_head(response, status);
  response.kept_body = std::move(text);
}

void send_json(WebResponse& response, const Json& body, int status) { send_json_text(response, json_text(body), status); }
