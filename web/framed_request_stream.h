#pragma once

#include <chrono>
#include <string_view>

#include <httplib.h>

// The HTTP library's view of one connection while a worker serves one request:
// reads come from the request the gate has already received in full (and end
// with it), writes go to the socket until a deadline. A worker never waits for
// a client to send, so a slow client holds no worker.
class FramedRequestStream : public httplib::Stream {
 public:
  using Clock = std::chrono::steady_clock;

  // `socket` is non-blocking; `request` stays valid while the stream is used.
  FramedRequestStream(socket_t socket, std::string_view request, Clock::time_point write_deadline);

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  // All of `size` bytes, or -1 when the socket fails or the deadline passes.
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return socket_; }

 private:
  socket_t socket_;
  std::string_view request_;
  std::size_t position_ = 0;
  Clock::time_point write_deadline_;
};

// The numeric address and port of a socket's peer (remote) or own end.
void socket_address(socket_t socket, bool remote, std::string& ip, int& port);
