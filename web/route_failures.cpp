#include "web/route_failures.h"

#include <optional>

#include "app/control_state.h"
#include "base/logger.h"
#include "engine/errors.h"
#include "web/access_log.h"
#include "web/json_reply.h"
#include "web/overlay_themes.h"
#include "web/route_table.h"

void run_route(const Route& route, const WebRequest& request, const std::string& parameter, WebResponse& response,
               const ControlState& control, const Logger& log) {
  try {
    std::optional<CommandAdmission::Ticket> admitted;
    if (route.kind == RouteKind::Command && !admitted.emplace(control.commands.enter())) throw ClosingDown{};
    route.handler(request, parameter, response);
    return;
  } catch (const ClosingDown&) {
    response = WebResponse();
    send_json(response, message_body("Zentrel is closing: the command was not applied."), 503);
    response.nothing_applied = true;
    return;
  } catch (const CommandRefused&) {
    response = WebResponse();
    response.status = 400;
    return;
  } catch (const CommandBacklogFull&) {
    response = WebResponse();
    send_json(response, message_body("Too many commands are waiting to be applied; try again in a moment."), 503);
    response.nothing_applied = true;
    return;
  } catch (const CommandNotDone&) {
    response = WebResponse();
    send_json(response,
              message_body("The command was taken but is not done yet; check the score before sending it again."),
              503);
    return;
  } catch (const ResourceNotFound& error) {
    response = WebResponse();
    send_json(response, message_body(error.message()), 404);
    return;
  } catch (const OverlayThemes::Refusal& refused) {
    response = WebResponse();
    send_json(response, message_body(refused.message), refused.status);
    return;
  } catch (const NotAWholeNumber& refused) {
    response = WebResponse();
    send_json(response, message_body("The schedule position must be a whole number, not \"" + refused.text + "\"."),
              422);
    return;
  } catch (const std::exception& error) {
    log.error("Web request " + printable_request_text(request.target) + " failed: " + error.what());
  } catch (...) {
    log.error("Web request " + printable_request_text(request.target) + " failed.");
  }
  response = WebResponse();
  send_json(response, message_body("Internal Server Error"), 500);
}
