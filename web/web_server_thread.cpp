/*
 * Joins the routes, the static folder, the HTTP server and the event hub into one thread. The
 * server offers a request to handle_at_once() and, when that declines, to handle(); both turn
 * exceptions into a 500 and end in finish(). The order of use is bind(), start(), then stop(),
 * which the destructor also calls.
 */
#include "web/web_server_thread.h"

#include "base/logger.h"
#include "web/access_log.h"
#include "web/byte_ranges.h"
#include "web/event_hub.h"
#include "web/http_server.h"
#include "web/json_reply.h"
#include "web/web_routes.h"

namespace {

// A status not listed gets its number: 503 becomes "Error 503".
std::string reason_text(int status) {
  switch (status) {
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 416:
      return "Range Not Satisfiable";
    case 500:
      return "Internal Server Error";
    default:
      return "Error " + std::to_string(status);
  }
}

// Runs `answer` (true when it answered); a failure that escapes the routes is
// logged and answered with a plain 500.
template <typename Answer>
bool answer_logged(const Logger& log, const WebRequest& request, WebResponse& response, Answer answer) {
  try {
    return answer();
  } catch (const std::exception& error) {
    log.error("Web request " + printable_request_text(request.target) + " failed inside the server: " + error.what());
  } catch (...) {
    log.error("Web request " + printable_request_text(request.target) + " failed inside the server.");
  }
  // A fresh response drops whatever the route had set before it threw, such as headers or an event
  // stream request. Returning true then keeps a failed quick read from being run again on the
  // route pool.
  response = WebResponse();
  response.status = 500;
  return true;
}

}  // namespace

// The order of the members matters: the routes are given the log, themes, page and guard built
// before them, and the hub is built from the server and the routes. The handlers capture `this`,
// so the object must outlive the server's threads.
WebServerThread::WebServerThread(const Tournament& tournament, const ControlState& control, CommandQueue& commands,
                                 Logger log, const std::string& resource_folder, ListenAddress address,
                                 const std::string& allowed_hosts, QObject* parent, const ServerLimits& limits)
    : QThread(parent),
      log_(std::move(log)),
      static_folder_(resource_folder + "/static"),
      address_(std::move(address)),
      page_(resource_folder + "/templates"),
      guard_(RequestGuard::for_this_machine(allowed_hosts)),
      resource_folder_(resource_folder),
      overlay_themes_(resource_folder + "/overlays", resource_folder + "/overlays"),
      routes_(std::make_unique<WebRoutes>(tournament, control, commands, log_, overlay_themes_, page_, guard_)),
      server_(std::make_unique<HttpServer>(
          limits, [this](const WebRequest& request) { return handle(request); }, write_access_log,
          RequestGuard::every_reply_headers(),
          [this](const WebRequest& request, WebResponse& response) { return handle_at_once(request, response); })),
      events_(std::make_unique<EventHub>(server_->io(), server_->route_pool(), routes_->event_bodies(), limits)) {
  // The hub needs the server's I/O to exist, so the server learns of it only now; events_ keeps
  // the ownership.
  server_->set_event_hub(events_.get());
}

// Joins while the members the threads use still exist; destroying a running QThread is fatal.
WebServerThread::~WebServerThread() { stop(); }

// Assigns into the same object the routes were given, without a lock, hence before start().
void WebServerThread::set_overlays_folder(const std::string& data_folder) {
  overlay_themes_ = OverlayThemes(data_folder + "/overlays", resource_folder_ + "/overlays");
}

bool WebServerThread::bind(std::string* error) {
  if (!server_->bind(address_.host, address_.port, error, &port_in_use_)) return false;
  // Read back from the server, since port 0 lets the system choose; after a failure it stays 0 and
  // run() returns at once.
  bound_port_ = server_->port();
  return true;
}

void WebServerThread::run() {
  if (bound_port_ == 0) return;
  if (!static_folder_.exists()) log_.warning("The web controller has no static folder to serve.");
  // The hub starts first because server_->run() holds this thread while it serves.
  events_->start();
  server_->run();
}

void WebServerThread::set_device_registry(DeviceRegistry* devices) { routes_->set_device_registry(devices); }

// Route workers call handle() on this object, so they are waited for too, after the thread has
// ended. wait() returns at once if the thread never started.
void WebServerThread::stop() {
  server_->stop();
  wait();
  server_->wait_for_routes();
}

WebResponse WebServerThread::handle(const WebRequest& request) const {
  WebResponse response;
  answer_logged(log_, request, response, [&] {
    // The static folder is asked only when no route answered; a 404 set here gets its body in
    // finish().
    if (!routes_->dispatch(request, response) && !static_folder_.serve(request, response)) response.status = 404;
    return true;
  });
  finish(request, response);
  return response;
}

bool WebServerThread::handle_at_once(const WebRequest& request, WebResponse& response) const {
  if (!answer_logged(log_, request, response, [&] { return routes_->dispatch_at_once(request, response); })) {
    return false;
  }
  finish(request, response);
  return true;
}

void WebServerThread::finish(const WebRequest& request, WebResponse& response) {
  // Ranges come first, so an error status set there can still get its message below.
  apply_byte_ranges(request, response);
  // The server's own replies carry a JSON message; a refused command's 400 stays empty.
  if (response.status >= 400 && response.status != 400 && response.content().empty()) {
    // Only empty bodies are filled, so a route's own message stays: a missing file's bare 404
    // becomes "Not Found" in JSON.
    response.set_content(message_text(reason_text(response.status)), "application/json");
  }
}
