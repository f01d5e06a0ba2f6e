/*
 * Composes the texts of the startup errors: what failed, what still works and what the operator
 * can try. For the web controller, `port_in_use` picks both the message and the advice, so the two
 * stay matched.
 */
#include "app/startup/app_errors.h"

#include "base/platform.h"

// The cause's kind is kept apart from the text, so kind() can still name the underlying error.
TournamentFileError::TournamentFileError(const std::string& filename, const std::string& problem,
                                         std::string cause_kind)
    : ZentrelError("Cannot load the tournament file " + filename + ": " + problem), kind_(std::move(cause_kind)) {}

namespace {

const char kWorksOn[] = " The window works on as usual without it; only the remote is missing.";

std::string unavailable_message(int port, const std::string& bind_error, bool port_in_use) {
  // With port 8080 taken, the text starts "Port 8080 is already in use" and `bind_error` is left
  // out; otherwise the system's own words are shown.
  if (port_in_use) {
    return "Port " + std::to_string(port) +
           " is already in use by another program (perhaps another Zentrel), so the web controller for phones "
           "and browsers is not running." +
           kWorksOn;
  }
  return "The web controller for phones and browsers could not start: " + bind_error + kWorksOn;
}

// A variable for one run, as the system's shell sets it.
const char* const kPortExample = on_windows ? "for example, in a Command Prompt: set ZENTREL_WEB_PORT=8080 and then zentrel"
                                            : "for example: ZENTREL_WEB_PORT=8080 zentrel";

std::string unavailable_advice(bool port_in_use) {
  if (port_in_use) {
    // The std::string comes first because two C strings cannot be joined with +.
    return std::string("To use another port, quit Zentrel and start it again with the environment variable "
                       "ZENTREL_WEB_PORT set, ") +
           kPortExample;
  }
  return std::string("Choose another address or port with the environment variables ZENTREL_WEB_HOST and "
                     "ZENTREL_WEB_PORT, ") +
         kPortExample;
}

}  // namespace

WebControllerUnavailable::WebControllerUnavailable(int port, const std::string& bind_error, bool port_in_use)
    : ZentrelError(unavailable_message(port, bind_error, port_in_use)), advice(unavailable_advice(port_in_use)) {}
