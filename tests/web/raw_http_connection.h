#pragma once

#include <chrono>
#include <optional>
#include <string>

#include <httplib.h>

#include "support/test_sockets.h"

// One reply as it came over the wire.
struct RawReply {
  int status = 0;
  httplib::Headers headers;  // names compare without letter case
  std::string body;

  std::string header(const std::string& name) const;
};

// A TCP connection to 127.0.0.1 that sends exactly the bytes given, for
// requests an HTTP client would not send (no Host header, oversized, slow,
// pipelined). Every wait has a time-out; none decides a result by sleeping.
class RawHttpConnection {
 public:
  explicit RawHttpConnection(int port);
  ~RawHttpConnection();
  RawHttpConnection(const RawHttpConnection&) = delete;
  RawHttpConnection& operator=(const RawHttpConnection&) = delete;

  bool connected() const { return socket_ != no_test_socket; }
  // False when the server has closed the connection (or reset it).
  bool send(const std::string& bytes);
  // Closes the sending side: the request is all there is.
  void finish_sending();
  // The next whole reply (head and Content-Length body), or nothing when the
  // connection closes or `timeout` passes first.
  std::optional<RawReply> read_reply(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // What arrived up to and including the next `marker`, or nothing when the
  // connection closes or `timeout` passes first.
  std::optional<std::string> read_until(const std::string& marker,
                                        std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Asks the kernel for a small receive buffer, so a client that stops
  // reading soon holds the server's writes back.
  void shrink_receive_buffer();
  // True once the server has closed the connection, within `timeout`; what it
  // sent before that is dropped.
  bool closed_by_server(std::chrono::milliseconds timeout = std::chrono::seconds(10));

 private:
  enum class Received { Data, Closed, TimedOut };
  // Reads more into `pending_`; Closed also on a reset.
  Received receive(std::chrono::steady_clock::time_point deadline);

  TestSocket socket_ = no_test_socket;
  std::string pending_;
};

// Sends `bytes` on a new connection and reads one reply.
std::optional<RawReply> raw_exchange(int port, const std::string& bytes);
