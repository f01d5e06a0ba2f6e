/*
 * Collects whole requests on one epoll thread and has a pool of workers serve them. A socket
 * enters through adopt(), waits in handovers_ until the loop moves it to held_, and goes to ready_
 * once try_frame finds a complete request. A worker serves that request and either closes the
 * connection or sends it back through handovers_. The mutex covers just the two queues and the
 * stop flag; held_ needs no lock because the loop thread alone uses it. Writing to the eventfd
 * wakes the loop before its tick ends.
 */
#include "web/connection_gate.h"

#include <fcntl.h>
#include <sys/select.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <stdexcept>

#include "engine/json.h"
#include "web/framed_request_stream.h"

// Everything known about one client. It travels with the socket between loop and workers, so bytes
// of a following request are kept while the current one is served.
struct ConnectionGate::Connection {
  int socket = -1;
  std::string buffer;               // received and not yet served
  Clock::time_point waiting_since;  // for the current request
  // Empty while the client is idle. Once set, the request deadline applies instead of the idle
  // timeout.
  std::optional<Clock::time_point> first_byte;
  std::size_t served = 0;
  bool peer_done = false;  // the client closed its side after sending
  bool lingering = false;  // refused: reading and dropping until closed
  std::size_t discarded = 0;
};

namespace {

constexpr int kTickMilliseconds = 50;  // deadlines are checked this often
constexpr std::size_t kReadChunk = 16 * 1024;
// Together with kReadChunk this lets one connection read at most 64 KiB per wake-up.
constexpr int kChunksPerWakeUp = 4;
constexpr std::size_t kMaxDiscarded = 256 * 1024;  // read after a refusal before giving up on a clean close

const char* reason_phrase(int status) {
  switch (status) {
    case 400:
      return "Bad Request";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 411:
      return "Length Required";
    case 413:
      return "Payload Too Large";
    case 414:
      return "URI Too Long";
    case 431:
      return "Request Header Fields Too Large";
    default:
      return "Error";
  }
}

// The request line's method, target and version, as far as they can be read.
httplib::Request request_for_log(const std::string& buffer, int socket) {
  httplib::Request request;
  // Without a line end find_first_of gives npos, and the minimum then cuts the line at 512 bytes.
  const std::string line = buffer.substr(0, std::min(buffer.find_first_of("\r\n"), std::size_t{512}));
  const std::size_t first = line.find(' ');
  const std::size_t last = line.rfind(' ');
  request.method = line.substr(0, first);
  // Splitting at the first and last space keeps spaces inside the target: "GET /a b HTTP/1.1" logs
  // "/a b". With a single space, target and version stay empty.
  if (first != std::string::npos && last > first) {
    request.target = line.substr(first + 1, last - first - 1);
    request.version = line.substr(last + 1);
  }
  socket_address(socket, true, request.remote_addr, request.remote_port);
  return request;
}

}  // namespace

ConnectionGate::ConnectionGate(GateSettings settings, ServeRequest serve)
    : settings_(std::move(settings)), serve_(std::move(serve)) {
  epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
  wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (epoll_ < 0 || wake_ < 0) throw std::runtime_error("The web controller cannot wait on its connections.");
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = wake_;
  ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event);
  // Threads start in the constructor body, when the mutex and queues declared after them already
  // exist.
  loop_ = std::thread([this] { run_loop(); });
  for (std::size_t i = 0; i < std::max<std::size_t>(1, settings_.workers); ++i) {
    workers_.emplace_back([this] { run_worker(); });
  }
}

ConnectionGate::~ConnectionGate() {
  shutdown();
  ::close(epoll_);
  ::close(wake_);
}

void ConnectionGate::enqueue(std::function<void()> task) { task(); }

void ConnectionGate::shutdown() {
  {
    std::lock_guard lock(mutex_);
    // A repeated call, such as the destructor's after an explicit shutdown, finds the loop already
    // joined and has nothing left to do.
    if (stopping_ && !loop_.joinable()) return;
    stopping_ = true;
  }
  wake_loop();
  work_ready_.notify_all();
  // The loop is joined first because it alone fills ready_; after that the workers can empty the
  // queue and end. Only then are leftover sockets closed.
  if (loop_.joinable()) loop_.join();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
  std::lock_guard lock(mutex_);
  for (auto& [connection, length] : ready_) ::close(connection->socket);
  for (Owned& connection : handovers_) ::close(connection->socket);
  ready_.clear();
  handovers_.clear();
}

void ConnectionGate::adopt(int socket) {
  // The library answers 500 on a socket select() cannot watch; a flood that
  // reaches such numbers loses these connections instead.
  if (socket >= FD_SETSIZE) {
    ::close(socket);
    return;
  }
  // Non-blocking, so that recv on the loop thread returns EAGAIN instead of stalling every other
  // connection.
  const int flags = ::fcntl(socket, F_GETFL, 0);
  ::fcntl(socket, F_SETFL, flags | O_NONBLOCK);
  int on = 1;
  ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  auto connection = std::make_unique<Connection>();
  connection->socket = socket;
  connection->waiting_since = Clock::now();
  {
    std::lock_guard lock(mutex_);
    // Checked under the same lock as the push: once shutdown has cleared the queue, nobody would
    // close a socket added later.
    if (stopping_) {
      ::close(socket);
      return;
    }
    handovers_.push_back(std::move(connection));
  }
  wake_loop();
}

void ConnectionGate::wake_loop() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
}

// ---- the loop thread ----

void ConnectionGate::run_loop() {
  epoll_event events[64];
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
    }
    const int count = ::epoll_wait(epoll_, events, 64, kTickMilliseconds);
    for (int i = 0; i < count; ++i) {
      const int socket = events[i].data.fd;
      if (socket == wake_) {
        std::uint64_t drained = 0;
        // The counter must be read back to zero, or epoll would report the eventfd again at once.
        // Several wake-ups before this read merge into one.
        [[maybe_unused]] const ssize_t n = ::read(wake_, &drained, sizeof drained);
        continue;
      }
      const auto found = held_.find(socket);
      if (found != held_.end()) on_readable(*found->second);
    }
    take_handovers();
    // Runs after the reads, so bytes that have just arrived can complete a request before its
    // deadline is judged.
    expire(Clock::now());
  }
  for (auto& [socket, connection] : held_) ::close(socket);
  held_.clear();
}

void ConnectionGate::take_handovers() {
  std::vector<Owned> arrived;
  {
    std::lock_guard lock(mutex_);
    // Swapped out so the lock is free again before hold() runs: hold() can reach try_frame, which
    // locks the same mutex.
    arrived.swap(handovers_);
  }
  for (Owned& connection : arrived) hold(std::move(connection));
}

void ConnectionGate::hold(Owned connection) {
  if (held_.size() >= settings_.max_connections) drop_longest_waiting();
  Connection& held = *connection;
  epoll_event event{};
  event.events = EPOLLIN | EPOLLRDHUP;
  event.data.fd = held.socket;
  if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, held.socket, &event) != 0) {
    ::close(held.socket);
    return;
  }
  // `held` stays valid, since moving the unique_ptr does not move the Connection itself.
  held_.emplace(held.socket, std::move(connection));
  // A pipelined request may already be here in full.
  if (!held.buffer.empty() || held.peer_done) try_frame(held);
}

void ConnectionGate::on_readable(Connection& connection) {
  char chunk[kReadChunk];
  // A few chunks at a time: a client sending flat out must not keep the other
  // connections waiting (epoll reports it again).
  for (int round = 0; round < kChunksPerWakeUp; ++round) {
    const ssize_t received = ::recv(connection.socket, chunk, sizeof chunk, 0);
    if (received > 0) {
      if (connection.lingering) {
        connection.discarded += static_cast<std::size_t>(received);
        if (connection.discarded > kMaxDiscarded) {
          release(connection.socket);
          return;
        }
        continue;
      }
      if (!connection.first_byte) connection.first_byte = Clock::now();
      connection.buffer.append(chunk, static_cast<std::size_t>(received));
      // Enough to decide: past this the framing has either a request or a refusal.
      if (connection.buffer.size() > settings_.frame.max_head + settings_.frame.max_body) break;
      continue;
    }
    if (received < 0 && errno == EINTR) continue;
    if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    // The client closed its side (or failed): what it sent may still be a whole request.
    if (connection.lingering || connection.buffer.empty() || received < 0) {
      release(connection.socket);
      return;
    }
    connection.peer_done = true;
    break;
  }
  // Must stay the last step: try_frame may destroy the connection or pass it to a worker.
  if (!connection.lingering) try_frame(connection);
}

void ConnectionGate::try_frame(Connection& connection) {
  const RequestFrame frame = find_request_frame(connection.buffer, settings_.frame);
  switch (frame.state) {
    case RequestFrame::State::Incomplete:
      // With the client's side closed the missing bytes can never come; otherwise the connection
      // keeps waiting for them.
      if (connection.peer_done) release(connection.socket);
      return;
    case RequestFrame::State::Refused:
      refuse(connection, frame.status, frame.message);
      return;
    case RequestFrame::State::Complete:
      break;
  }
  ::epoll_ctl(epoll_, EPOLL_CTL_DEL, connection.socket, nullptr);
  const auto found = held_.find(connection.socket);
  // Taken out of held_ and epoll before it is queued, so the loop no longer reads a socket that a
  // worker owns. After the push below, `connection` must not be touched here.
  Owned owned = std::move(found->second);
  held_.erase(found);
  {
    std::lock_guard lock(mutex_);
    ready_.emplace_back(std::move(owned), frame.length);
  }
  work_ready_.notify_one();
}

void ConnectionGate::refuse(Connection& connection, int status, const std::string& message) {
  Json body = Json::object();
  body["message"] = message;
  httplib::Response response;
  response.status = status;
  response.body = body.dump();
  std::string reply = "HTTP/1.1 " + std::to_string(status) + " " + reason_phrase(status) + "\r\n";
  reply += "Connection: close\r\nContent-Type: application/json\r\n";
  reply += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  if (status == 405) reply += "Allow: GET\r\n";
  for (const auto& [name, value] : settings_.reply_headers) reply += name + ": " + value + "\r\n";
  reply += "\r\n" + response.body;
  // Small enough for an empty send buffer; a client that has not read what it
  // was sent before loses this reply, not a worker.
  [[maybe_unused]] const ssize_t sent = ::send(connection.socket, reply.data(), reply.size(), MSG_NOSIGNAL);
  // The logger needs the request line, so this comes before the buffer is cleared.
  if (settings_.logger) settings_.logger(request_for_log(connection.buffer, connection.socket), response);
  // Closing with unread input would reset the connection and could take the
  // reply with it: close the sending side and read on for a moment first.
  ::shutdown(connection.socket, SHUT_WR);
  connection.lingering = true;
  connection.buffer.clear();
  connection.first_byte.reset();
  // Restarts the clock, because expire() measures the linger time from here.
  connection.waiting_since = Clock::now();
  if (connection.peer_done) release(connection.socket);
}

// Sockets are gathered first and handled afterwards, since refuse() and release() can erase from
// held_ during the walk. The deadline runs from the first byte, so sending slowly does not extend
// it: with the defaults, a request begun at 0 ms and unfinished at 5000 ms gets a 408.
void ConnectionGate::expire(Clock::time_point now) {
  std::vector<int> to_release;
  std::vector<int> too_slow;
  for (const auto& [socket, connection] : held_) {
    if (connection->lingering) {
      if (now - connection->waiting_since >= settings_.linger) to_release.push_back(socket);
    } else if (connection->first_byte) {
      if (now - *connection->first_byte >= settings_.request_deadline) too_slow.push_back(socket);
    } else if (now - connection->waiting_since >= settings_.idle_timeout) {
      to_release.push_back(socket);
    }
  }
  for (const int socket : too_slow) refuse(*held_.at(socket), 408, "The request did not arrive in time.");
  for (const int socket : to_release) release(socket);
}

void ConnectionGate::drop_longest_waiting() {
  // waiting_since is set on adoption, on return from a worker and on refusal, so a busy client's
  // age starts anew after each reply.
  const auto oldest = std::min_element(held_.begin(), held_.end(), [](const auto& a, const auto& b) {
    return a.second->waiting_since < b.second->waiting_since;
  });
  if (oldest != held_.end()) release(oldest->first);
}

// Destroys the Connection, so references to it are dead afterwards. An unknown socket is ignored.
void ConnectionGate::release(int socket) {
  const auto found = held_.find(socket);
  if (found == held_.end()) return;
  ::epoll_ctl(epoll_, EPOLL_CTL_DEL, socket, nullptr);
  ::close(socket);
  held_.erase(found);
}

// ---- the worker threads ----

void ConnectionGate::run_worker() {
  for (;;) {
    Owned connection;
    std::size_t length = 0;
    {
      std::unique_lock lock(mutex_);
      work_ready_.wait(lock, [this] { return stopping_ || !ready_.empty(); });
      // Requests already queued are still served after stopping_ is set; a worker ends only once
      // the queue is empty.
      if (ready_.empty()) return;  // stopping
      connection = std::move(ready_.front().first);
      length = ready_.front().second;
      ready_.pop_front();
    }
    if (!serve_one(*connection, length)) {
      close_connection(std::move(connection));
      continue;
    }
    // Removes just the served request; pipelined bytes after it stay for the next round.
    connection->buffer.erase(0, length);
    connection->waiting_since = Clock::now();
    connection->first_byte.reset();
    // Leftover bytes belong to the next request, whose deadline therefore starts now and not when
    // they arrived.
    if (!connection->buffer.empty()) connection->first_byte = connection->waiting_since;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) {
        ::close(connection->socket);
        continue;
      }
      handovers_.push_back(std::move(connection));
    }
    wake_loop();
  }
}

bool ConnectionGate::serve_one(Connection& connection, std::size_t length) {
  // The stream is given only the first `length` bytes, so the library cannot read into a pipelined
  // request.
  FramedRequestStream stream(connection.socket, std::string_view(connection.buffer).substr(0, length),
                             Clock::now() + settings_.write_timeout);
  // Counted before the comparison: with a limit of 100, the hundredth request is the one whose
  // reply closes the connection.
  ++connection.served;
  // A client that has closed its side gets no reply after its last complete request.
  const bool last = connection.served >= settings_.keep_alive_requests ||
                    (connection.peer_done && find_request_frame(std::string_view(connection.buffer).substr(length),
                                                                settings_.frame)
                                                     .state != RequestFrame::State::Complete);
  bool client_closes = false;
  bool sent = false;
  try {
    sent = serve_(stream, last, client_closes);
  } catch (...) {
    return false;  // the library answers handler failures itself; anything else ends the connection
  }
  return sent && !last && !client_closes;
}

void ConnectionGate::close_connection(Owned connection) {
  ::shutdown(connection->socket, SHUT_RDWR);
  ::close(connection->socket);
}
