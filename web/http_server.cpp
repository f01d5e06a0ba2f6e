/*
 * Accepts connections on the first lane, deals them out to the lanes in turn and keeps one list of
 * the sessions that serve them. adopt() lists a session and starts it on its lane; the session
 * then calls back for answers, logging and the move to the event hub, and leaves the list through
 * forget(). bind() has to succeed before run() does anything, and stop() makes run() return. Since
 * forget() takes the list's mutex, sessions are closed only while it is not held.
 */
#include "web/http_server.h"

#include <algorithm>
#include <thread>

#include "base/platform.h"
#include "base/socket_calls.h"
#include "web/event_hub.h"
#include "web/http_session.h"

namespace {

// The system's words, but a taken port reads the same on every system.
std::string bind_failure_text(const beast::error_code& failure) {
  if (failure == asio::error::address_in_use) return "Address already in use";
  return failure.message();
}

// An Asio socket stays tied to the completion port of the context it was made
// on: on Windows an event stream cannot move to the first lane, so one lane serves all.
std::size_t lane_count(std::size_t io_threads) { return sockets_move_between_io_contexts ? io_threads : 1; }

}  // namespace

std::vector<std::unique_ptr<HttpServer::Lane>> HttpServer::make_lanes(std::size_t count) {
  std::vector<std::unique_ptr<Lane>> lanes;
  // At least one lane, even when asked for 0, because io(), the acceptor and the event streams
  // rely on lanes_.front().
  for (std::size_t i = 0; i < std::max<std::size_t>(1, count); ++i) lanes.push_back(std::make_unique<Lane>());
  return lanes;
}

HttpServer::HttpServer(ServerLimits limits, Handler handler, AccessLog access_log, WebHeaders every_reply_headers,
                       AtOnce at_once)
    : limits_(limits),
      handler_(std::move(handler)),
      at_once_(std::move(at_once)),
      access_log_(std::move(access_log)),
      every_reply_headers_(std::move(every_reply_headers)),
      lanes_(make_lanes(lane_count(limits.io_threads))),
      acceptor_(lanes_.front()->io),
      routes_(std::max<std::size_t>(1, limits.route_workers)) {}

// The routes are joined while the lanes still exist, since a finishing route posts its reply to
// its session's lane. The list is then copied, because close() calls forget(), which locks the
// mutex and erases from sessions_.
HttpServer::~HttpServer() {
  stop();
  routes_.join();
  // Sessions still in the list hold sockets of the lanes.
  std::list<std::shared_ptr<HttpSession>> left;
  {
    std::lock_guard lock(sessions_mutex_);
    left = sessions_;
  }
  for (auto& session : left) session->close();
}

bool HttpServer::bind(const std::string& host, int port, std::string* error, bool* in_use) {
  beast::error_code failure;
  tcp::resolver resolver(io());
  const auto endpoints = resolver.resolve(host, std::to_string(port),
                                          tcp::resolver::numeric_service | tcp::resolver::passive, failure);
  if (!failure && endpoints.empty()) failure = asio::error::host_not_found;
  if (!failure) {
    const tcp::endpoint endpoint = endpoints.begin()->endpoint();
    acceptor_.open(endpoint.protocol(), failure);
    // A second server on a taken port must fail, not share it.
    if (!failure) {
      const int refused = make_port_exclusive(static_cast<std::intptr_t>(acceptor_.native_handle()));
      if (refused != 0) failure = beast::error_code(refused, asio::error::get_system_category());
    }
    if (!failure) acceptor_.bind(endpoint, failure);
    if (!failure) acceptor_.listen(asio::socket_base::max_listen_connections, failure);
    // Asks the socket instead of copying `port`: with port 0 the system has picked the number.
    if (!failure) port_ = acceptor_.local_endpoint(failure).port();
  }
  if (!failure) return true;
  beast::error_code ignored;
  acceptor_.close(ignored);
  port_ = 0;
  if (in_use) *in_use = failure == asio::error::address_in_use;
  if (error) *error = "port " + std::to_string(port) + " on " + host + " cannot be opened: " + bind_failure_text(failure) + ".";
  return false;
}

void HttpServer::run() {
  if (!acceptor_.is_open() || stopped_) return;
  accept();
  std::vector<std::thread> others;
  for (std::size_t i = 1; i < lanes_.size(); ++i) others.emplace_back([lane = lanes_[i].get()] { lane->io.run(); });
  io().run();
  for (std::thread& other : others) other.join();
}

void HttpServer::stop() {
  if (stopped_.exchange(true)) return;
  // Posted before the lanes' own closing below, so the acceptor and the streams are closed before
  // io.stop() ends the first lane's loop.
  asio::post(io(), [this] {
    beast::error_code ignored;
    acceptor_.close(ignored);
    if (events_ != nullptr) events_->close_all();
  });
  for (auto& lane : lanes_) {
    asio::post(lane->io, [this, lane = lane.get()] {
      close_sessions_of(lane->io);
      lane->io.stop();
    });
  }
}

void HttpServer::accept() {
  asio::io_context& lane = lanes_[next_lane_]->io;
  // With 3 lanes, sockets go to lanes 0, 1, 2, 0 and so on. One accept is pending at a time, so
  // this needs no lock.
  next_lane_ = (next_lane_ + 1) % lanes_.size();
  acceptor_.async_accept(lane, [this, &lane](beast::error_code error, tcp::socket socket) {
    if (!acceptor_.is_open()) return;
    if (!error) adopt(lane, std::move(socket));
    accept();
  });
}

void HttpServer::adopt(asio::io_context& lane, tcp::socket socket) {
  auto session = std::make_shared<HttpSession>(static_cast<SessionHost&>(*this), lane, std::move(socket));
  {
    std::lock_guard lock(sessions_mutex_);
    // drop() posts the close and returns. Closing right here would call forget() and lock the
    // mutex this thread already holds.
    if (sessions_.size() >= limits_.max_connections) drop_longest_waiting();
    sessions_.push_front(session);
    // A list iterator stays valid while other sessions come and go, so forget() can erase this
    // entry without a search.
    session->listed_at(sessions_.begin());
  }
  asio::post(lane, [session] { session->start(); });
}

bool HttpServer::answer_at_once(const WebRequest& request, WebResponse& response) const {
  return at_once_ && at_once_(request, response);
}

void HttpServer::log_access(const WebRequest& request, const WebResponse& response) const {
  if (access_log_) access_log_(request, response);
}

void HttpServer::forget(Position position) {
  std::shared_ptr<HttpSession> last_owner;  // let go after the lock: the session may end here
  std::lock_guard lock(sessions_mutex_);
  last_owner = std::move(*position);
  sessions_.erase(position);
}

void HttpServer::close_sessions_of(const asio::io_context& lane) {
  std::vector<std::shared_ptr<HttpSession>> closing;
  {
    std::lock_guard lock(sessions_mutex_);
    for (const auto& session : sessions_) {
      if (&session->lane() == &lane) closing.push_back(session);
    }
  }
  for (auto& session : closing) session->close();
}

// Picks the earliest waiting_since() among the waiting sessions. Busy ones are passed over, so
// nothing is dropped when none waits.
void HttpServer::drop_longest_waiting() {
  std::shared_ptr<HttpSession> oldest;
  for (const auto& session : sessions_) {
    if (session->waiting() && (oldest == nullptr || session->waiting_since() < oldest->waiting_since())) {
      oldest = session;
    }
  }
  if (oldest != nullptr) oldest->drop();
}

void HttpServer::hand_to_events(tcp::socket socket, EventStream stream, WebHeaders headers,
                                std::string last_event_id) {
  // The hub's streams live on the first lane: the connection moves there whole
  // (where sockets cannot move, the first lane is the only one: it is there).
  beast::error_code error;
  const tcp::endpoint local = socket.local_endpoint(error);
  tcp::socket moved(io());
  if (!sockets_move_between_io_contexts) {
    moved = std::move(socket);
  } else if (!error) {
    // release() takes the descriptor off the old context without closing it. Until assign()
    // succeeds no socket object owns it, hence the close by hand below.
    const tcp::socket::native_handle_type handle = socket.release(error);
    if (!error) {
      moved.assign(local.protocol(), handle, error);
      if (error) close_socket(static_cast<std::intptr_t>(handle));
    }
  }
  if (error) {
    // subscribe() will not fill the place the session reserved; without this the hub would go on
    // counting it.
    events_->release();
    return;
  }
  asio::post(io(), [this, moved = std::move(moved), stream, headers = std::move(headers),
                    last_event_id = std::move(last_event_id)]() mutable {
    // Checked on the first lane, because stop() may have run close_all() before this task got its
    // turn.
    if (stopped_) {
      events_->release();
      return;
    }
    events_->subscribe(beast::tcp_stream(std::move(moved)), stream, headers, last_event_id);
  });
}
