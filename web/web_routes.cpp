/*
 * Fills one route table and takes each request through the checks that precede its route: guard,
 * known path, method and, for commands, the permit. Both dispatch functions look the route up and
 * share answer(), so a reply does not depend on the thread that gives it.
 */
#include "web/web_routes.h"

#include <optional>
#include <string>

#include "web/command_access.h"
#include "web/json_reply.h"
#include "web/request_guard.h"
#include "web/route_failures.h"

namespace {

constexpr const char* kUnpairedMessage =
    "Only paired devices may press the buttons. Pair this device with the code shown in Zentrel's window "
    "(Program settings, \"Pair a device…\"), or ask the operator.";

}  // namespace

// Members are built in the order the header declares them, not in the order listed here: events_
// must stay declared after reads_ and overlays_, which it is given.
WebRoutes::WebRoutes(const Tournament& tournament, const ControlState& control, CommandQueue& commands,
                     const Logger& log, const OverlayThemes& themes, const PageRenderer& page,
                     const RequestGuard& guard)
    : control_(control),
      log_(log),
      guard_(guard),
      commands_(control, commands),
      picks_(tournament, control, commands),
      countdown_(control, commands),
      reads_(tournament, control, page),
      overlays_(tournament, control, themes),
      events_(control, reads_, overlays_) {
  reads_.add_routes(table_);
  commands_.add_routes(table_);
  picks_.add_routes(table_);
  countdown_.add_routes(table_);
  events_.add_routes(table_);
  overlays_.add_routes(table_);
  pairing_.add_routes(table_);
}

// answer() reads this pointer without a lock, so it must not change while requests are served.
void WebRoutes::set_device_registry(DeviceRegistry* devices) {
  devices_ = devices;
  pairing_.set_device_registry(devices);
}

bool WebRoutes::dispatch(const WebRequest& request, WebResponse& response) const {
  std::string parameter;
  const Route* route = table_.find(request.path, parameter);
  return answer(route, parameter, request, response);
}

bool WebRoutes::dispatch_at_once(const WebRequest& request, WebResponse& response) const {
  std::string parameter;
  const Route* route = table_.find(request.path, parameter);
  // Returning before the guard loses nothing: dispatch() looks the path up again and runs every
  // check.
  if (route == nullptr || !route->at_once) return false;
  return answer(route, parameter, request, response);
}

bool WebRoutes::answer(const Route* route, const std::string& parameter, const WebRequest& request,
                       WebResponse& response) const {
  // The guard comes before the test for an unknown path, judged here as a read; otherwise static
  // files, served once this returns false, would bypass it.
  if (const std::optional<std::string> reason = guard_.refusal(request, route ? route->kind : RouteKind::Read)) {
    send_json(response, message_body(*reason), 403);
    return true;
  }
  if (route == nullptr) return false;
  if (request.method != route->method) {
    // The body stays empty here; WebServerThread::finish() writes the message.
    response.status = 405;
    response.set_header("Allow", route->method);
    return true;
  }
  CommandPermit permit;
  // The permit is checked before the kept replies, so a command sent again without a permit gets
  // 401, not the earlier answer.
  if (route->kind == RouteKind::Command) permit = command_permit(devices_, request);
  if (!permit.allowed) {
    response.set_header("WWW-Authenticate", "Bearer");
    send_json(response, message_body(kUnpairedMessage), 401);
    return true;
  }
  if (route->kind == RouteKind::Command) {
    command_replies_.answer(request, response, [&](WebResponse& reply) {
      run_route(*route, request, parameter, reply, control_, log_);
    });
  } else {
    run_route(*route, request, parameter, response, control_, log_);
  }
  // Reached only after the route's turn: the 403, 405 and 401 replies above go out without these
  // headers.
  RequestGuard::add_route_headers(route->kind, response);
  if (permit.device_name) response.device_name = *permit.device_name;
  return true;
}
