#pragma once

#include <httplib.h>

#include "web/connection_gate.h"

// cpp-httplib's server with its connections behind a ConnectionGate, and the
// controller's transport settings: TCP_NODELAY on, SO_REUSEADDR without
// SO_REUSEPORT (a second server on the same port fails to bind instead of
// sharing the traffic), keep-alive bounded in requests and idle time, a listen
// backlog of SOMAXCONN instead of the library's 5. The
// benchmark's bare reference server uses it too, so the two compare like for like.
class GatedHttpServer : public httplib::Server {
 public:
  explicit GatedHttpServer(GateSettings settings = {});

 private:
  // Called by the accept loop, through the gate's enqueue, for every accepted
  // socket: the gate owns it from here.
  bool process_and_close_socket(socket_t socket) override;

  GateSettings settings_;
  ConnectionGate* gate_ = nullptr;  // the accept loop's task queue while it listens
};
