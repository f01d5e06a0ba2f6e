#include "web/http_server.h"

#include <algorithm>

#include "web/event_hub.h"
#include "web/http_session.h"

HttpServer::HttpServer(ServerLimits limits, Handler handler, AccessLog access_log, WebHeaders every_reply_headers)
    : limits_(limits),
      handler_(std::move(handler)),
      access_log_(std::move(access_log)),
      every_reply_headers_(std::move(every_reply_headers)),
      routes_(std::max<std::size_t>(1, limits.route_workers)) {}

HttpServer::~HttpServer() {
  stop();
  routes_.join();
  // Sessions still in the list hold sockets of io_.
  for (auto& session : std::list<std::shared_ptr<HttpSession>>(sessions_)) session->close();
}

bool HttpServer::bind(const std::string& host, int port, std::string* error, bool* in_use) {
  beast::error_code failure;
  tcp::resolver resolver(io_);
  const auto endpoints = resolver.resolve(host, std::to_string(port),
                                          tcp::resolver::numeric_service | tcp::resolver::passive, failure);
  if (!failure && endpoints.empty()) failure = asio::error::host_not_found;
  if (!failure) {
    const tcp::endpoint endpoint = endpoints.begin()->endpoint();
    acceptor_.open(endpoint.protocol(), failure);
    // SO_REUSEADDR only: a second server on a taken port must fail, not share it.
    if (!failure) acceptor_.set_option(asio::socket_base::reuse_address(true), failure);
    if (!failure) acceptor_.bind(endpoint, failure);
    if (!failure) acceptor_.listen(asio::socket_base::max_listen_connections, failure);
    if (!failure) port_ = acceptor_.local_endpoint(failure).port();
  }
  if (!failure) return true;
  beast::error_code ignored;
  acceptor_.close(ignored);
  port_ = 0;
  if (in_use) *in_use = failure == asio::error::address_in_use;
  if (error) *error = "port " + std::to_string(port) + " on " + host + " cannot be opened: " + failure.message() + ".";
  return false;
}

void HttpServer::run() {
  if (!acceptor_.is_open() || stopped_) return;
  accept();
  io_.run();
}

void HttpServer::stop() {
  if (stopped_.exchange(true)) return;
  asio::post(io_, [this] {
    beast::error_code ignored;
    acceptor_.close(ignored);
    for (auto& session : std::list<std::shared_ptr<HttpSession>>(sessions_)) session->close();
    if (events_ != nullptr) events_->close_all();
    io_.stop();
  });
}

void HttpServer::accept() {
  acceptor_.async_accept([this](beast::error_code error, tcp::socket socket) {
    if (!acceptor_.is_open()) return;
    if (!error) adopt(std::move(socket));
    accept();
  });
}

void HttpServer::adopt(tcp::socket socket) {
  if (sessions_.size() >= limits_.max_connections) drop_longest_waiting();
  auto session = std::make_shared<HttpSession>(*this, std::move(socket));
  sessions_.push_front(session);
  session->start(sessions_.begin());
}

void HttpServer::forget(std::list<std::shared_ptr<HttpSession>>::iterator position) { sessions_.erase(position); }

void HttpServer::drop_longest_waiting() {
  HttpSession* oldest = nullptr;
  for (const auto& session : sessions_) {
    if (session->waiting() && (oldest == nullptr || session->waiting_since() < oldest->waiting_since())) {
      oldest = session.get();
    }
  }
  if (oldest != nullptr) oldest->close();
}
