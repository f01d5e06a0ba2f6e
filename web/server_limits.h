#pragma once

#include <chrono>
#include <cstddef>

// How the web server treats connections. The defaults are the web
// controller's; tests shrink them to reach them quickly.
struct ServerLimits {
  std::size_t max_request_line = 8192;  // 414 beyond
  std::size_t max_header_line = 8192;   // 431 beyond
  std::size_t max_head = 32 * 1024;     // request line and headers; 431 beyond
  std::size_t max_body = 64 * 1024;     // 413 beyond (every route is a GET)
  std::size_t io_threads = 2;           // threads holding the connections (cheap reads are answered on them)
  std::size_t route_workers = 16;       // routes served at once (a read may wait for the window)
  std::size_t max_connections = 512;    // held open at once; the longest waiting makes room
  std::size_t keep_alive_requests = 100;
  std::chrono::milliseconds idle_timeout{2000};      // waiting for the first byte of a connection's first request
  // Between kept-alive requests the wait is longer and told to the client
  // (Keep-Alive: timeout=N), so the client drops an idle connection before the
  // server does and never writes a request into its close.
  std::chrono::seconds keep_alive_timeout{5};
  std::chrono::milliseconds keep_alive_grace{1000};  // waited beyond it, for a client that writes at the last moment
  std::chrono::milliseconds request_deadline{5000};  // from a request's first byte to its last
  std::chrono::milliseconds write_timeout{10000};    // for a whole reply
  std::chrono::milliseconds linger{1000};            // reading what follows a refusal, so it is not lost
  // Event streams (GET /events).
  std::size_t max_subscribers = 256;
  std::size_t subscriber_buffer = 4 << 20;  // bytes queued for one subscriber before it is dropped (shared between them)
  std::chrono::milliseconds heartbeat{15000};        // a comment line this often keeps idle streams open
};
