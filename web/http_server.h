#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "web/beast.h"
#include "web/server_limits.h"
#include "web/web_message.h"

class EventHub;
class HttpSession;

// An asynchronous HTTP/1.1 server: one I/O thread holds every connection and
// parses each request whole with Beast's parser and the limits of
// ServerLimits; only a complete request goes to the route pool, and the reply
// is written back on the I/O thread. So idle, slow-sending and slow-reading
// clients cost a socket and a buffer, never a route worker.
//
// Threads: run() is the I/O thread; every session and the session list live
// on it. `handler` runs on the route pool, several at a time. stop() may be
// called from any thread.
class HttpServer {
 public:
  using Handler = std::function<WebResponse(const WebRequest&)>;
  // One access-log line per answered request, the server's own refusals included.
  using AccessLog = std::function<void(const WebRequest&, const WebResponse&)>;

  // `every_reply_headers` go on every reply that does not set them itself,
  // the server's own refusals included.
  HttpServer(ServerLimits limits, Handler handler, AccessLog access_log = {}, WebHeaders every_reply_headers = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Opens the listening socket (SO_REUSEADDR only, so a taken port fails).
  // Port 0 binds any free port. On failure returns false with the system's
  // reason in `error`, and `in_use` set when another program holds the port.
  bool bind(const std::string& host, int port, std::string* error, bool* in_use = nullptr);
  int port() const { return port_; }

  // Serves on the calling thread until stop().
  void run();
  // Closes the listening socket and every connection; run() returns. Routes
  // still running finish in the destructor.
  void stop();

  // Where a route's event_stream reply goes; without one it is answered 404.
  void set_event_hub(EventHub* hub) { events_ = hub; }

  // Waits for the routes still running; call after the serving thread ended.
  void wait_for_routes() { routes_.join(); }

  asio::io_context& io() { return io_; }
  asio::thread_pool& route_pool() { return routes_; }
  const ServerLimits& limits() const { return limits_; }

 private:
  friend class HttpSession;
  void accept();
  // Session list, I/O thread only.
  void adopt(tcp::socket socket);
  void forget(std::list<std::shared_ptr<HttpSession>>::iterator position);
  void drop_longest_waiting();

  const ServerLimits limits_;
  const Handler handler_;
  const AccessLog access_log_;
  const WebHeaders every_reply_headers_;
  EventHub* events_ = nullptr;
  asio::io_context io_{1};
  tcp::acceptor acceptor_{io_};
  asio::thread_pool routes_;  // after io_: joined before it goes
  std::list<std::shared_ptr<HttpSession>> sessions_;
  std::atomic<bool> stopped_{false};
  int port_ = 0;
};
