/*
 * Answers a browser that wants to pair and one that asks whether it is paired. pair_device checks
 * the JSON body first and goes to the registry only once the code and name have usable types; the
 * outcome then decides the status and message. get_pairing_status looks up the token the request
 * presents, and still answers, as unpaired, when there is no registry.
 */
#include "web/pairing_controller.h"

#include <optional>

#include "app/access/device_registry.h"
#include "engine/json.h"
#include "web/command_access.h"
#include "web/device_name.h"
#include "web/json_reply.h"
#include "web/route_table.h"

void PairingController::add_routes(RouteTable& table) const {
  table.add({"/pair", false, "", RouteKind::Pairing, route_to(this, &PairingController::pair_device), false, "POST"});
  table.add({"/pair/status", false, "", RouteKind::Read, route_to(this, &PairingController::get_pairing_status)});
}

// The code comes in a JSON body ({"code": "ABCD-EFGH", "name": "Ana's phone"}),
// never in the URL, so it stays out of the access log and the browser's history.
void PairingController::pair_device(const WebRequest& request, const std::string&, WebResponse& response) const {
  if (devices_ == nullptr) {
    send_json(response, message_body("Pairing is not available in this Zentrel."), 503);
    return;
  }
  // With exceptions off, a body that is not JSON parses to a discarded value, which is no object
  // and so gets the 400 below.
  const Json body = Json::parse(request.body, nullptr, false);
  if (!body.is_object() || !body.contains("code") || !body["code"].is_string()) {
    send_json(response, message_body("Send the pairing code as JSON, for example {\"code\": \"ABCD-EFGH\"}."), 400);
    return;
  }
  // A missing name and an explicit null look alike here and both pass; a number, say, is refused.
  const Json typed = body.value("name", Json());
  if (!typed.is_null() && !typed.is_string()) {
    send_json(response, message_body("The device's name must be text, for example {\"code\": \"ABCD-EFGH\", "
                                     "\"name\": \"Ana's phone\"}."),
              400);
    return;
  }
  // The name the phone chose; without one (or nothing left of it), the one its browser suggests.
  std::string name = typed.is_string() ? chosen_device_name(typed.get<std::string>()) : "";
  if (name.empty()) name = device_name_from_user_agent(request.get_header_value("User-Agent"));
  const PairingResult result = devices_->pair(body["code"].get<std::string>(), name, request.remote_addr);
  // Each case writes its own answer and returns. A new outcome needs a case here too, since
  // nothing after the switch writes a response.
  switch (result.outcome) {
    case PairingOutcome::Paired: {
      // HttpOnly keeps page scripts from reading the token, and SameSite=Strict keeps it off
      // requests that come from other sites. The age is 365 days of 86400 seconds. The JSON answer
      // carries the name but not the token.
      response.set_header("Set-Cookie", std::string(kDeviceCookie) + "=" + result.token +
                                            "; HttpOnly; SameSite=Strict; Path=/; Max-Age=31536000");
      Json paired = Json::object();
      paired["paired"] = true;
      paired["name"] = result.device_name;
      send_json(response, paired);
      response.device_name = result.device_name;
      return;
    }
    case PairingOutcome::WrongCode:
      send_json(response, message_body("That pairing code is not right. Check the code in Zentrel's window and try again."), 403);
      return;
    case PairingOutcome::Expired:
      send_json(response, message_body("This pairing code has expired (a code lasts 2 minutes). Make a new one in Zentrel's window."), 403);
      return;
    case PairingOutcome::AlreadyUsed:
      send_json(response, message_body("This pairing code was already used: each code pairs one device. Make a new one in Zentrel's window."), 403);
      return;
    case PairingOutcome::TooManyTries:
      // In seconds; the minute named in the message must stay in step with it.
      response.set_header("Retry-After", "60");
      send_json(response, message_body("Too many wrong pairing codes from this address. Wait a minute, then try again."), 429);
      return;
  }
}

// Whether this browser is paired, and whether the buttons need it. Looking
// does not count as using the token.
void PairingController::get_pairing_status(const WebRequest& request, const std::string&, WebResponse& response) const {
  Json body = Json::object();
  std::optional<std::string> name;
  const std::string token = presented_token(request);
  // An empty token is not looked up and counts as unpaired.
  if (devices_ != nullptr && !token.empty()) name = devices_->device_for_token(token, false);
  body["paired"] = name.has_value();
  body["name"] = name ? Json(*name) : Json(nullptr);
  body["paired_only"] = devices_ != nullptr && devices_->access().paired_only;
  send_json(response, body);
}
