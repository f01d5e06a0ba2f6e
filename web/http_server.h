#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "web/beast.h"
#include "web/server_limits.h"
#include "web/session_host.h"
#include "web/web_message.h"

class EventHub;

// An asynchronous HTTP/1.1 server: a few I/O threads (`io_threads`, each
// with its own io_context, a "lane") hold the connections, spread over them as
// they are accepted, and parse each request whole with Beast's parser and the
// limits of ServerLimits. A complete request is first offered to `at_once`,
// which answers on the I/O thread what costs little and never waits (most
// reads); the rest goes to the route pool, and the reply is written back on
// the connection's I/O thread. So idle, slow-sending and slow-reading clients
// cost a socket and a buffer, never a route worker, and a cheap read takes no
// thread hop.
//
// Threads: run() serves on the calling thread (the first lane: the listening
// socket and the event streams) and starts the others. A session lives on its
// lane's thread; the session list is shared by the lanes under its own mutex,
// a leaf. `at_once` runs on the I/O threads, `handler` on the route pool,
// several of each at a time. stop() may be called from any thread.
class HttpServer : private SessionHost {
 public:
  using Handler = std::function<WebResponse(const WebRequest&)>;
  // Answers the request into the response and returns true, or returns false
  // (response untouched) to leave it to `handler`. Must not block.
  using AtOnce = std::function<bool(const WebRequest&, WebResponse&)>;
  // One access-log line per answered request, the server's own refusals included.
  using AccessLog = std::function<void(const WebRequest&, const WebResponse&)>;

  // `every_reply_headers` go on every reply that does not set them itself,
  // the server's own refusals included.
  HttpServer(ServerLimits limits, Handler handler, AccessLog access_log = {}, WebHeaders every_reply_headers = {},
             AtOnce at_once = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Opens the listening socket (SO_REUSEADDR only, so a taken port fails).
  // Port 0 binds any free port. On failure returns false with the system's
  // reason in `error`, and `in_use` set when another program holds the port.
  bool bind(const std::string& host, int port, std::string* error, bool* in_use = nullptr);
  int port() const { return port_; }

  // Serves on the calling thread, and on `io_threads` - 1 more, until stop().
  void run();
  // Closes the listening socket and every connection; run() returns. Routes
  // still running finish in the destructor.
  void stop();

  // Where a route's event_stream reply goes; without one it is answered 404.
  void set_event_hub(EventHub* hub) { events_ = hub; }

  // Waits for the routes still running; call after the serving thread ended.
  void wait_for_routes() { routes_.join(); }

  // The first lane's: where the event streams live.
  asio::io_context& io() { return lanes_.front()->io; }
  asio::thread_pool& route_pool() override { return routes_; }
  const ServerLimits& limits() const override { return limits_; }

 private:
  struct Lane {
    asio::io_context io{1};
    asio::executor_work_guard<asio::io_context::executor_type> busy{io.get_executor()};  // until stop()
  };

  static std::vector<std::unique_ptr<Lane>> make_lanes(std::size_t count);
  void accept();
  // On the first lane, in the order of accepting, so the cap counts every
  // connection accepted; the session then starts on its own lane.
  void adopt(asio::io_context& lane, tcp::socket socket);
  // Closes the sessions of one lane, on it.
  void close_sessions_of(const asio::io_context& lane);
  // The caller holds sessions_mutex_.
  void drop_longest_waiting();

  // ---- what the sessions see (SessionHost) ----
  bool answer_at_once(const WebRequest& request, WebResponse& response) const override;
  WebResponse answer(const WebRequest& request) const override { return handler_(request); }
  void log_access(const WebRequest& request, const WebResponse& response) const override;
  const WebHeaders& every_reply_headers() const override { return every_reply_headers_; }
  EventHub* event_hub() const override { return events_; }
  // Moves an event stream's connection to the first lane and hands it to the
  // hub, in a place reserved there.
  void hand_to_events(tcp::socket socket, EventStream stream, WebHeaders headers,
                      std::string last_event_id) override;
  void forget(Position position) override;

  const ServerLimits limits_;
  const Handler handler_;
  const AtOnce at_once_;
  const AccessLog access_log_;
  const WebHeaders every_reply_headers_;
  EventHub* events_ = nullptr;
  std::vector<std::unique_ptr<Lane>> lanes_;
  std::size_t next_lane_ = 0;  // first lane only
  tcp::acceptor acceptor_;
  asio::thread_pool routes_;  // after the lanes: joined before they go
  std::mutex sessions_mutex_;
  std::list<std::shared_ptr<HttpSession>> sessions_;
  std::atomic<bool> stopped_{false};
  int port_ = 0;
};
