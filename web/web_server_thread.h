#pragma once

#include <memory>
#include <string>

#include <QString>
#include <QtGlobal>
#include <QThread>

#include "app/commands/stale_views.h"
#include "base/logger.h"
#include "web/listen_address.h"
#include "web/overlay_themes.h"
#include "web/page_renderer.h"
#include "web/request_guard.h"
#include "web/server_limits.h"
#include "web/static_folder.h"
#include "web/web_message.h"

class EventHub;
class HttpServer;

class CommandQueue;
struct ControlState;
class DeviceRegistry;
class Tournament;
class WebRoutes;

// The web controller's HTTP server: its I/O and the cheap reads run on this
// thread and one more (see HttpServer), the other routes on the server's
// route pool.
//
// Routes change the tournament only through the command queue, which applies
// each command on the thread that owns the store; every command carries the
// tournament generation its route read before checking anything. Start-up
// binds (on the GUI thread, so a taken port can be reported) and starts the
// thread. The after-change pipeline keeps ControlState (swap state, four
// button states, tournament generation) up to date.
class WebServerThread : public QThread {
  Q_OBJECT

 public:
  // Created on the GUI thread. `resource_folder` holds `static/` (served under
  // "/static/") and `templates/` (the page). Port 0 binds any free port (tests).
  // `allowed_hosts`: the installation's extra names of this machine
  // (ZENTREL_WEB_ALLOWED_HOSTS, see RequestGuard). Failures are logged to `log`.
  WebServerThread(const Tournament& tournament, const ControlState& control, CommandQueue& commands, Logger log,
                  const std::string& resource_folder, ListenAddress address = {},
                  const std::string& allowed_hosts = {}, QObject* parent = nullptr,
                  const ServerLimits& limits = {});
  ~WebServerThread() override;

  // Opens the listening socket; call on the GUI thread before start(). On
  // failure (port taken, address not on this machine) returns false with the
  // reason in `error` ("port 8000 on 0.0.0.0 cannot be opened: Address already
  // in use.") and start() must not be called.
  bool bind(std::string* error);
  // After a failed bind(): another program holds the port.
  bool bind_found_port_in_use() const { return port_in_use_; }
  // The port bound (useful with port 0); 0 before bind().
  int port() const { return bound_port_; }

  // Who may press the buttons (see command_access.h); before start(). Without
  // it anyone on the network may.
  void set_device_registry(DeviceRegistry* devices);

  // Stops serving and joins the thread; safe to call at any time, and again.
  void stop();

  // The log of the routes.
  const Logger& log() const { return log_; }

  // The overlay themes, `overlays/` of the resource folder until
  // set_overlays_folder() names the data folder's. Call it before start().
  const OverlayThemes& overlay_themes() const { return overlay_themes_; }
  void set_overlays_folder(const std::string& data_folder);

  // The live events ("GET /events"): publish() after every change.
  EventHub& events() { return *events_; }

 protected:
  void run() override;

 private:
  // Every request: the routes, else the static folder, else 404; the
  // server's own reply bodies; a failure becomes a plain 500.
  WebResponse handle(const WebRequest& request) const;
  // A cheap read answered on the I/O thread (see WebRoutes::dispatch_at_once),
  // finished as handle() finishes it; false leaves the request to handle().
  bool handle_at_once(const WebRequest& request, WebResponse& response) const;
  // Byte ranges and the JSON message of the server's own error replies.
  static void finish(const WebRequest& request, WebResponse& response);

  const Logger log_;
  StaticFolder static_folder_;
  ListenAddress address_;
  int bound_port_ = 0;
  bool port_in_use_ = false;
  PageRenderer page_;
  RequestGuard guard_;
  std::string resource_folder_;
  OverlayThemes overlay_themes_;
  std::unique_ptr<WebRoutes> routes_;
  std::unique_ptr<HttpServer> server_;
  std::unique_ptr<EventHub> events_;  // after server_: its streams use the server's I/O
};
