#include "web/web_server_thread.h"

#include <cerrno>
#include <cstring>

#include <httplib.h>

#include "base/logger.h"
#include "web/access_log.h"
#include "web/gated_http_server.h"
#include "web/http_server_setup.h"
#include "web/web_routes.h"

namespace {

GateSettings controller_gate_settings() {
  GateSettings settings;
  settings.reply_headers = RequestGuard::every_reply_headers();
  settings.logger = write_access_log;
  return settings;
}

}  // namespace

WebServerThread::WebServerThread(Tournament& tournament, ControlState& control, RequestRegistry& registry,
                                 Logger log, const std::string& resource_folder, ListenAddress address,
                                 const std::string& allowed_hosts, QObject* parent)
    : QThread(parent),
      log_(std::move(log)),
      static_folder_(resource_folder + "/static"),
      address_(std::move(address)),
      page_(resource_folder + "/templates"),
      guard_(RequestGuard::for_this_machine(allowed_hosts)),
      server_(std::make_unique<GatedHttpServer>(controller_gate_settings())),
      routes_(std::make_unique<WebRoutes>(tournament, control, registry, *this, page_, guard_)) {
  apply_reply_settings(*server_, log_);
  server_->set_post_routing_handler(
      [](const httplib::Request&, httplib::Response& response) { RequestGuard::add_every_reply_headers(response); });
  server_->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
    return routes_->dispatch(request, response) ? httplib::Server::HandlerResponse::Handled
                                                : httplib::Server::HandlerResponse::Unhandled;
  });
}

WebServerThread::~WebServerThread() { stop(); }

bool WebServerThread::bind(std::string* error) {
  errno = 0;
  if (address_.port == 0) {
    const int port = server_->bind_to_any_port(address_.host);
    bound_port_ = port > 0 ? port : 0;
  } else if (server_->bind_to_port(address_.host, address_.port)) {
    bound_port_ = address_.port;
  }
  if (bound_port_ != 0) return true;
  port_in_use_ = errno == EADDRINUSE;
  if (error) {
    const std::string reason = errno != 0 ? std::strerror(errno) : "the address cannot be used";
    *error = "port " + std::to_string(address_.port) + " on " + address_.host + " cannot be opened: " + reason + ".";
  }
  return false;
}

void WebServerThread::run() { run_server(); }

void WebServerThread::run_server() {
  if (bound_port_ == 0) return;
  if (!mount_static_folder(*server_, static_folder_)) {
    log_.warning("The web controller has no static folder to serve: " + static_folder_);
  }
  if (!server_->listen_after_bind()) {
    log_.error("The web controller stopped serving on port " + std::to_string(bound_port_) + ".");
  }
}

void WebServerThread::stop() {
  // stop() of the server only acts once it is listening, so keep trying until
  // either it listens or the thread has ended on its own.
  while (isRunning()) {
    if (server_->is_running()) {
      server_->stop();
      break;
    }
    wait(5);
  }
  wait();
}
