/*
 * Runs a small TCP server on loopback that answers slowly. The constructor opens the listener and
 * starts one acceptor thread, which starts a further thread for each connection it accepts. The
 * threads share stopped_ under mutex_, and pause() is both their delay and their check for a stop,
 * so the destructor can cut their waits short before it joins them.
 */
#include "trickling_service.h"

#include <stdexcept>

#include "test_sockets.h"

TricklingService::TricklingService(std::string at_once, std::string trickled, std::chrono::milliseconds interval)
    : at_once_(std::move(at_once)), trickled_(std::move(trickled)), interval_(interval) {
  listener_ = listen_on_loopback(port_);
  // Thrown before the acceptor thread exists, so a failed construction leaves no thread to join.
  if (listener_ == no_test_socket) throw std::runtime_error("trickling service: cannot listen on 127.0.0.1");
  acceptor_ = std::thread([this] { accept_connections(); });
}

TricklingService::~TricklingService() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
  }
  stopping_.notify_all();
  // Joined first because the acceptor is what adds to connections_; once it has ended, the vector
  // can be walked without the mutex. The listener is closed last, as the acceptor polls it until
  // it ends.
  acceptor_.join();
  for (std::thread& connection : connections_) connection.join();
  close_test_socket(listener_);
}

std::string TricklingService::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

bool TricklingService::pause(std::chrono::milliseconds duration) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate is tested before any waiting, so a duration of zero is a plain check of
  // stopped_, and a stop set before the call is not missed.
  return !stopping_.wait_for(lock, duration, [this] { return stopped_; });
}

void TricklingService::accept_connections() {
  // Polls in short steps so a stop is seen soon without closing the listener
  // under a blocked accept.
  while (pause(std::chrono::milliseconds(0))) {
    pollfd waiting{listener_, POLLIN, 0};
    if (poll_test_sockets(&waiting, 1, 20) <= 0) continue;
    const TestSocket connection = ::accept(listener_, nullptr, nullptr);
    if (connection == no_test_socket) continue;
    std::lock_guard<std::mutex> lock(mutex_);
    connections_.emplace_back([this, connection] { answer(connection); });
  }
}

void TricklingService::answer(TestSocket connection) {
  std::string head;
  char buffer[1024];
  while (head.find("\r\n\r\n") == std::string::npos) {
    pollfd waiting{connection, POLLIN, 0};
    if (poll_test_sockets(&waiting, 1, 20) == 0) {
      if (!pause(std::chrono::milliseconds(0))) break;
      continue;
    }
    const auto got = ::recv(connection, buffer, sizeof(buffer), 0);
    if (got <= 0) break;
    head.append(buffer, static_cast<std::size_t>(got));
  }
  bool open = ::send(connection, at_once_.data(), static_cast<int>(at_once_.size()), test_send_flags) ==
              static_cast<int>(at_once_.size());
  // The wait comes before each byte: with 3 bytes and an interval of 50 ms, the last one leaves
  // about 150 ms after at_once_. A failed send clears open and ends the trickle.
  for (std::size_t sent = 0; open && sent < trickled_.size() && pause(interval_); ++sent) {
    open = ::send(connection, trickled_.data() + sent, 1, test_send_flags) == 1;
  }
  // Runs even after a failed send, so the connection is closed here only once the service stops.
  while (pause(interval_)) {
  }
  close_test_socket(connection);
}
