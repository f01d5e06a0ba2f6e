/*
 * Speaks HTTP/1.1 over a plain loopback socket, so that a test decides the bytes sent and sees the
 * bytes received. The readers share receive(), which waits for the socket and appends what arrives
 * to pending_. read_reply and read_until cut their part from the front of pending_ and leave the
 * rest for the next call, so pipelined replies come out one after another. A reader fixes its
 * deadline once at the start, so the time-out covers the whole call and not each chunk.
 */
#include "raw_http_connection.h"

#include <algorithm>
#include <cstdlib>

std::string RawReply::header(const std::string& name) const {
  const auto found = headers.find(name);
  return found == headers.end() ? std::string() : found->second;
}

RawHttpConnection::RawHttpConnection(int port) {
  socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A failed connect puts socket_ back to no_test_socket: connected() then answers false, and the
  // destructor does not close the same handle again.
  if (socket_ != no_test_socket && ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close_test_socket(socket_);
    socket_ = no_test_socket;
  }
}

RawHttpConnection::~RawHttpConnection() {
  if (socket_ != no_test_socket) close_test_socket(socket_);
}

bool RawHttpConnection::send(const std::string& bytes) {
  std::size_t sent = 0;
  // One ::send may take only part of the bytes, so the loop goes on from the first byte not yet
  // taken.
  while (sent < bytes.size()) {
    const auto n = ::send(socket_, bytes.data() + sent, static_cast<int>(bytes.size() - sent), test_send_flags);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

void RawHttpConnection::finish_sending() { ::shutdown(socket_, shut_writing); }

RawHttpConnection::Received RawHttpConnection::receive(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  pollfd polled{socket_, POLLIN, 0};
  // Less than a whole millisecond left counts as passed. A poll error is reported as TimedOut too.
  if (left.count() <= 0 || poll_test_sockets(&polled, 1, static_cast<int>(left.count())) <= 0) return Received::TimedOut;
  char buffer[16384];
  const auto n = ::recv(socket_, buffer, sizeof buffer, 0);
  if (n <= 0) return Received::Closed;
  pending_.append(buffer, static_cast<std::size_t>(n));
  return Received::Data;
}

std::optional<RawReply> RawHttpConnection::read_reply(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::size_t head_end;
  // The search covers all of pending_ again after each chunk, so a blank line split between two
  // chunks is still found.
  while ((head_end = pending_.find("\r\n\r\n")) == std::string::npos) {
    if (receive(deadline) != Received::Data) return std::nullopt;
  }
  RawReply reply;
  // The head keeps the line end of its last header, so find() in the loop below has a match for
  // each line.
  const std::string head = pending_.substr(0, head_end + 2);
  if (head.rfind("HTTP/1.1 ", 0) != 0) return std::nullopt;
  reply.status = std::atoi(head.c_str() + 9);
  std::size_t line = head.find("\r\n") + 2;
  while (line < head.size()) {
    const std::size_t end = head.find("\r\n", line);
    const std::string text = head.substr(line, end - line);
    const std::size_t colon = text.find(':');
    if (colon != std::string::npos) {
      const std::size_t value = text.find_first_not_of(' ', colon + 1);
      reply.headers.emplace(text.substr(0, colon), value == std::string::npos ? "" : text.substr(value));
    }
    line = end + 2;
  }
  // Without a Content-Length the text is empty, strtoul gives 0 and the body is empty.
  const std::size_t length = std::strtoul(reply.header("Content-Length").c_str(), nullptr, 10);
  while (pending_.size() < head_end + 4 + length) {
    if (receive(deadline) != Received::Data) return std::nullopt;
  }
  reply.body = pending_.substr(head_end + 4, length);
  // With head_end 40 and a length of 5, 49 bytes go: head, blank line and body.
  pending_.erase(0, head_end + 4 + length);
  return reply;
}

std::optional<std::string> RawHttpConnection::read_until(const std::string& marker,
                                                        std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::size_t found;
  while ((found = pending_.find(marker)) == std::string::npos) {
    if (receive(deadline) != Received::Data) return std::nullopt;
  }
  std::string text = pending_.substr(0, found + marker.size());
  pending_.erase(0, found + marker.size());
  return text;
}

void RawHttpConnection::shrink_receive_buffer() {
  set_test_socket_option(socket_, SOL_SOCKET, SO_RCVBUF, 4096);
}

bool RawHttpConnection::closed_by_server(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  Received received;
  while ((received = receive(deadline)) == Received::Data) pending_.clear();
  return received == Received::Closed;
}

std::optional<RawReply> raw_exchange(int port, const std::string& bytes) {
  RawHttpConnection connection(port);
  if (!connection.connected() || !connection.send(bytes)) return std::nullopt;
  return connection.read_reply();
}
