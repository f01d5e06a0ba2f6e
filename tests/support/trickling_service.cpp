/*
 * Serves a slow answer from one accepting thread and one more thread per connection. They do their
 * timed waiting in pause(), which watches stopped_ under mutex_, so the destructor ends them by
 * setting the flag and notifying.
 */
#include "trickling_service.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

TricklingService::TricklingService(std::string at_once, std::string trickled, std::chrono::milliseconds interval)
    : at_once_(std::move(at_once)), trickled_(std::move(trickled)), interval_(interval) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) throw std::runtime_error("trickling service: no socket");
  // The port stays 0, so the system picks a free one; getsockname() then reads it back into this
  // struct.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(listener_);
    throw std::runtime_error("trickling service: cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  // Started last: the thread uses listener_, and a throw after this point would destroy a joinable
  // thread, which ends the program.
  acceptor_ = std::thread([this] { accept_connections(); });
}

TricklingService::~TricklingService() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
  }
  stopping_.notify_all();
  // The acceptor goes first because it adds to connections_; once it has ended, the list can be
  // walked without the lock.
  acceptor_.join();
  for (std::thread& connection : connections_) connection.join();
  ::close(listener_);
}

std::string TricklingService::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

bool TricklingService::pause(std::chrono::milliseconds duration) {
  std::unique_lock<std::mutex> lock(mutex_);
  // wait_for returns the predicate's value, so a zero duration makes this a plain check of the
  // flag.
  return !stopping_.wait_for(lock, duration, [this] { return stopped_; });
}

void TricklingService::accept_connections() {
  // Polls in short steps so a stop is seen soon without closing the listener
  // under a blocked accept.
  while (pause(std::chrono::milliseconds(0))) {
    pollfd waiting{listener_, POLLIN, 0};
    if (::poll(&waiting, 1, 20) <= 0) continue;
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    std::lock_guard<std::mutex> lock(mutex_);
    connections_.emplace_back([this, connection] { answer(connection); });
  }
}

void TricklingService::answer(int connection) {
  std::string head;
  char buffer[1024];
  while (head.find("\r\n\r\n") == std::string::npos) {
    pollfd waiting{connection, POLLIN, 0};
    if (::poll(&waiting, 1, 20) == 0) {
      if (!pause(std::chrono::milliseconds(0))) break;
      continue;
    }
    const ssize_t got = ::recv(connection, buffer, sizeof(buffer), 0);
    if (got <= 0) break;
    head.append(buffer, static_cast<std::size_t>(got));
  }
  // MSG_NOSIGNAL turns a client that hung up into a failed send, where SIGPIPE would end the whole
  // test program.
  bool open = ::send(connection, at_once_.data(), at_once_.size(), MSG_NOSIGNAL) ==
              static_cast<ssize_t>(at_once_.size());
  // The pause comes before each byte: "abc" at 50 ms goes out about 50, 100 and 150 ms after
  // at_once_.
  for (std::size_t sent = 0; open && sent < trickled_.size() && pause(interval_); ++sent) {
    open = ::send(connection, trickled_.data() + sent, 1, MSG_NOSIGNAL) == 1;
  }
  while (pause(interval_)) {
  }
  ::close(connection);
}
