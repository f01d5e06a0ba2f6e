#pragma once

#include <memory>
#include <string>

#include <QString>
#include <QThread>

#include "web/listen_address.h"
#include "web/page_renderer.h"
#include "web/request_guard.h"

class GatedHttpServer;

struct ControlState;
class RequestRegistry;
class Tournament;
class WebRoutes;

// The web controller's HTTP server, on a thread of its own.
//
// Routes run on the server's worker pool and act on the window only by emitting
// these signals, so every connection must be queued onto the GUI thread (give a
// receiver or context object that lives there). Start-up wires them like this:
//
//   WebServerThread thread(broadcast, control_state, registry, resource_folder,
//                          listen_address_from_environment());
//   connect(&thread, &WebServerThread::web_update_ui, &window, [&] { window.force_refresh_ui(); });
//   connect(&thread, &WebServerThread::web_undo, &window, [&](const QString&) { window.undo_button(); });
//   connect(&thread, &WebServerThread::web_team1_win, &window, [&](const QString& id) {
//     registry.from_api([&] { window.on_team1win_click(); })(id.toStdString()); });
//   connect(&thread, &WebServerThread::web_team2_win, &window, [&](const QString& id) {
//     registry.from_api([&] { window.on_team2win_click(); })(id.toStdString()); });
//   connect(&thread, &WebServerThread::web_swap_sides, &window, [&](const QString& id) {
//     registry.from_api([&] { window.swap_red_blue(); })(id.toStdString()); });
//   connect(&thread, &WebServerThread::web_refresh_stream, &window, [&] { window.force_refresh_stream(); });
//   std::string error;
//   if (thread.bind(&error)) thread.start(); else /* error dialog and log record with `error` */;
//
// Win and swap commands register their request id as pending when they emit;
// the from_api bracket on the GUI thread removes it when the handler returns, so
// the swap must be bracketed as well, or "/sideswap" waits its full 2 seconds.
// The window keeps ControlState (swap state, four button states) up to date.
class WebServerThread : public QThread {
  Q_OBJECT

 public:
  // Created on the GUI thread. `resource_folder` holds `static/` (served under
  // "/static/") and `templates/` (the page). Port 0 binds any free port (tests).
  // `allowed_hosts`: the installation's extra names of this machine
  // (ZENTREL_WEB_ALLOWED_HOSTS, see RequestGuard).
  WebServerThread(Tournament& tournament, ControlState& control, RequestRegistry& registry,
                  const std::string& resource_folder, ListenAddress address = {},
                  const std::string& allowed_hosts = {}, QObject* parent = nullptr);
  ~WebServerThread() override;

  // Opens the listening socket; call on the GUI thread before start(). On
  // failure (port taken, address not on this machine) returns false with the
  // reason in `error` ("port 8000 on 0.0.0.0 cannot be opened: Address already
  // in use.") and start() must not be called.
  bool bind(std::string* error);
  // The port bound (useful with port 0); 0 before bind().
  int port() const { return bound_port_; }

  // Stops serving and joins the thread; safe to call at any time, and again.
  void stop();

 signals:
  void web_update_ui();
  void web_undo(QString request_id);
  void web_team1_win(QString request_id);
  void web_team2_win(QString request_id);
  void web_swap_sides(QString request_id);
  void web_refresh_stream();

 protected:
  void run() override;

 private:
  // Mounts the static folder and serves until stop().
  void run_server();

  std::string static_folder_;
  ListenAddress address_;
  int bound_port_ = 0;
  PageRenderer page_;
  RequestGuard guard_;
  std::unique_ptr<GatedHttpServer> server_;
  std::unique_ptr<WebRoutes> routes_;
};
