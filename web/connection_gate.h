#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <httplib.h>

#include "web/request_framing.h"

// How the gate treats connections. The defaults are the web controller's.
struct GateSettings {
  FrameLimits frame;
  std::size_t workers = 16;            // requests served at once
  std::size_t max_connections = 512;   // held open at once; keeps sockets below select()'s limit
  std::size_t keep_alive_requests = 100;
  std::chrono::milliseconds idle_timeout{2000};      // waiting for the first byte of a request
  std::chrono::milliseconds request_deadline{5000};  // from a request's first byte to its last
  std::chrono::milliseconds write_timeout{10000};    // for a whole reply
  std::chrono::milliseconds linger{1000};            // reading what follows a refusal, so it is not lost
  httplib::Headers reply_headers;                    // added to the gate's own refusals
  std::function<void(const httplib::Request&, const httplib::Response&)> logger;  // the gate's own refusals
};

// Serves one complete request from `stream` (the HTTP library's request
// processing); true when the reply went out. `close_connection`: the reply must
// close the connection; `connection_closed`: set when the client asked for that.
using ServeRequest = std::function<bool(httplib::Stream& stream, bool close_connection, bool& connection_closed)>;

// Stands between the HTTP library's accept loop and its request processing.
//
// One thread waits on every open connection at once (epoll) and collects each
// request whole, within its deadline; only a complete request goes to one of
// the worker threads, and the connection comes back here for the next one. So
// idle and slow clients cost a socket and a buffer, never a worker, and a normal
// request is served while hundreds of them are open. A request that is too
// large, of an unknown method or not complete in time is refused here with its
// status and a JSON message, and the connection is closed (after reading on for
// a moment, so the refusal is not lost to a reset). When all `max_connections`
// are held, the one that has waited longest is dropped for a new one.
//
// Threads: the loop thread alone touches held connections; a connection is
// owned by exactly one of the loop, the ready queue or a worker at a time, and
// moves between them only under `mutex_`.
//
// Plugged in as the server's task queue: the library hands every accepted
// socket over as a task that calls adopt(), which returns at once.
class ConnectionGate : public httplib::TaskQueue {
 public:
  ConnectionGate(GateSettings settings, ServeRequest serve);
  ~ConnectionGate() override;

  void enqueue(std::function<void()> task) override;
  // Stops both kinds of thread and closes every connection; waits for replies
  // being written.
  void shutdown() override;

  // Takes over an accepted socket.
  void adopt(int socket);

 private:
  using Clock = std::chrono::steady_clock;
  struct Connection;
  using Owned = std::unique_ptr<Connection>;

  void run_loop();
  void run_worker();
  void take_handovers();
  void hold(Owned connection);
  void on_readable(Connection& connection);
  void try_frame(Connection& connection);
  void refuse(Connection& connection, int status, const std::string& message);
  void expire(Clock::time_point now);
  void drop_longest_waiting();
  void release(int socket);
  void close_connection(Owned connection);
  // Serves the request at the front of the buffer; true when the connection stays open.
  bool serve_one(Connection& connection, std::size_t length);
  void wake_loop();

  const GateSettings settings_;
  const ServeRequest serve_;

  int epoll_ = -1;
  int wake_ = -1;  // eventfd: a handover is waiting, or shutdown
  std::thread loop_;
  std::vector<std::thread> workers_;
  std::unordered_map<int, Owned> held_;  // loop thread only

  std::mutex mutex_;  // guards everything below
  std::condition_variable work_ready_;
  bool stopping_ = false;
  std::deque<std::pair<Owned, std::size_t>> ready_;  // complete requests and their length
  std::vector<Owned> handovers_;                     // new, or back from a worker
};
