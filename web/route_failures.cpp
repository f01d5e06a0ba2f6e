/*
 * Runs a route's handler and turns what it throws into a reply. A handler that returns normally
 * has filled the response itself; otherwise the first fitting catch replaces it. Replies flagged
 * nothing_applied tell a command that had no effect from one whose outcome is open.
 */
#include "web/route_failures.h"

#include <optional>

#include "app/commands/control_state.h"
#include "base/logger.h"
#include "engine/errors.h"
#include "engine/pick_refused.h"
#include "web/access_log.h"
#include "web/json_reply.h"
#include "web/overlay_themes.h"
#include "web/route_table.h"

namespace {

// A failure's reply, in place of whatever the route had begun.
void answer_failure(WebResponse& response, int status, const std::string& message, bool nothing_applied = false) {
  // Drops headers and body the handler had already set. The flag is set after this, as the reset
  // would clear it.
  response = WebResponse();
  send_json(response, message_body(message), status);
  response.nothing_applied = nothing_applied;
}

}  // namespace

void run_route(const Route& route, const WebRequest& request, const std::string& parameter, WebResponse& response,
               const ControlState& control, const Logger& log) {
  try {
    std::optional<CommandAdmission::Ticket> admitted;
    // The ticket is stored before it is tested, and a false one means no more commands are
    // admitted. It is released when the try block is left, before a catch body runs.
    if (route.kind == RouteKind::Command && !admitted.emplace(control.commands.enter())) throw ClosingDown{};
    route.handler(request, parameter, response);
    return;
  } catch (const ClosingDown&) {
    answer_failure(response, 503, "Zentrel is closing: the command was not applied.", true);
    return;
  } catch (const CommandRefused&) {
    response = WebResponse();
    response.status = 400;
    return;
  } catch (const CommandBacklogFull&) {
    answer_failure(response, 503, "Too many commands are waiting to be applied; try again in a moment.", true);
    return;
  } catch (const CommandNotDone&) {
    // The flag stays false here, because the command may still be applied later.
    answer_failure(response, 503,
                   "The command was taken but is not done yet; check the score before sending it again.");
    return;
  } catch (const PickRefused& error) {
    answer_failure(response, 400, error.message());
    return;
  } catch (const ResourceNotFound& error) {
    answer_failure(response, 404, error.message());
    return;
  } catch (const OverlayThemes::Refusal& refused) {
    answer_failure(response, refused.status, refused.message);
    return;
  } catch (const BadCommandValue& refused) {
    answer_failure(response, 400, refused.message, true);
    return;
  } catch (const NotAWholeNumber& refused) {
    answer_failure(response, 422, "The schedule position must be a whole number, not \"" + refused.text + "\".");
    return;
  } catch (const std::exception& error) {
    // Has to stay below the typed handlers: they are tried in order, and a type derived from
    // std::exception would end here as a 500. The details go to the log, not to the client.
    log.error("Web request " + printable_request_text(request.target) + " failed: " + error.what());
  } catch (...) {
    log.error("Web request " + printable_request_text(request.target) + " failed.");
  }
  answer_failure(response, 500, "Internal Server Error");
}
