/*
 * Feeds the HTTP library a request already held in memory and sends the reply over a non-blocking
 * socket. read() copies from the view and advances a position, while write() loops over send() and
 * waits in poll() when the socket takes no more. One absolute deadline is shared by all the waits
 * of a stream.
 */
#include "web/framed_request_stream.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

int milliseconds_until(FramedRequestStream::Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - FramedRequestStream::Clock::now());
  // Never negative, because poll() takes a negative time as "wait for ever". Once the deadline has
  // passed, 0 makes it look once and return.
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

bool wait_writable(socket_t socket, FramedRequestStream::Clock::time_point deadline) {
  for (;;) {
    pollfd polled{socket, POLLOUT, 0};
    const int ready = ::poll(&polled, 1, milliseconds_until(deadline));
    // poll() also wakes for an error or a hang-up, which counts as not writable.
    if (ready > 0) return (polled.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
    // 0 is the time-out. After a signal the loop computes the time left anew, so interruptions do
    // not extend the deadline.
    if (ready == 0 || errno != EINTR) return false;
  }
}

}  // namespace

FramedRequestStream::FramedRequestStream(socket_t socket, std::string_view request, Clock::time_point write_deadline)
    : socket_(socket), request_(request), write_deadline_(write_deadline) {}

bool FramedRequestStream::is_readable() const { return position_ < request_.size(); }

bool FramedRequestStream::is_writable() const { return wait_writable(socket_, write_deadline_); }

ssize_t FramedRequestStream::read(char* ptr, size_t size) {
  // With 100 bytes held and 90 read, a call for 64 gets 10 and the next gets 0, the end of the
  // stream.
  const std::size_t count = std::min(size, request_.size() - position_);
  std::memcpy(ptr, request_.data() + position_, count);
  position_ += count;
  return static_cast<ssize_t>(count);
}

ssize_t FramedRequestStream::write(const char* ptr, size_t size) {
  std::size_t written = 0;
  while (written < size) {
    // MSG_NOSIGNAL makes a closed peer an error return here instead of a SIGPIPE that would end
    // the process.
    const ssize_t sent = ::send(socket_, ptr + written, size - written, MSG_NOSIGNAL);
    if (sent > 0) {
      written += static_cast<std::size_t>(sent);
    } else if (sent < 0 && errno == EINTR) {
      continue;
    } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!wait_writable(socket_, write_deadline_)) return -1;
    } else {
      return -1;
    }
  }
  return static_cast<ssize_t>(written);
}

void FramedRequestStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  socket_address(socket_, true, ip, port);
}

void FramedRequestStream::get_local_ip_and_port(std::string& ip, int& port) const {
  socket_address(socket_, false, ip, port);
}

void socket_address(socket_t socket, bool remote, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  auto* raw = reinterpret_cast<sockaddr*>(&address);
  // On failure `ip` and `port` keep the values the caller gave them.
  if ((remote ? ::getpeername(socket, raw, &length) : ::getsockname(socket, raw, &length)) != 0) return;
  char host[NI_MAXHOST];
  char service[NI_MAXSERV];
  // The numeric flags avoid a name lookup, which could block, and give atoi() below plain digits.
  if (::getnameinfo(raw, length, host, sizeof host, service, sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
    return;
  }
  ip = host;
  port = std::atoi(service);
}
