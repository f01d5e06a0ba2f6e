#include "web/gated_http_server.h"

#include <sys/socket.h>

GatedHttpServer::GatedHttpServer(GateSettings settings) : settings_(std::move(settings)) {
  set_tcp_nodelay(true);
  set_socket_options([](socket_t socket) {
    int on = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  });
  // The gate keeps these limits; the library writes them into the Keep-Alive header.
  set_keep_alive_max_count(settings_.keep_alive_requests);
  set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(settings_.idle_timeout).count());
  new_task_queue = [this] {
    // The library listens with a backlog of 5: a burst of connections beyond
    // that waits a second for the SYN to be sent again. Raised once listening.
    ::listen(svr_sock_, SOMAXCONN);
    auto* gate = new ConnectionGate(settings_, [this](httplib::Stream& stream, bool close_connection,
                                                      bool& connection_closed) {
      return process_request(stream, close_connection, connection_closed, nullptr);
    });
    gate_ = gate;
    return gate;
  };
}

bool GatedHttpServer::process_and_close_socket(socket_t socket) {
  gate_->adopt(socket);
  return true;
}
