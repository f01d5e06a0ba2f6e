#include "fake_service.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

FakeService::FakeService(Mode mode) : mode_(mode) {
  // No server_ is made in this mode, which is why the route methods test for it and start()
  // returns at once.
  if (mode_ == Mode::Silent) {
    listen_silently();
    return;
  }
  server_ = std::make_unique<httplib::Server>();
  bind_server();
}

FakeService::FakeService(const std::string& certificate_file, const std::string& key_file)
    : mode_(Mode::Answering), tls_(true) {
  auto server = std::make_unique<httplib::SSLServer>(certificate_file.c_str(), key_file.c_str());
  if (!server->is_valid()) throw std::runtime_error("fake service: unusable certificate or key");
  server_ = std::move(server);
  bind_server();
}

void FakeService::bind_server() {
  // SO_REUSEADDR only: two fakes must never share a port.
  server_->set_socket_options([](socket_t sock) { make_test_port_exclusive(sock); });
  server_->set_tcp_nodelay(true);
  // An idle keep-alive connection is dropped after a second, so a client's pooled connection does
  // not occupy a worker for long.
  server_->set_keep_alive_timeout(1);
  // Runs ahead of routing, so requests() also lists requests that end in a 404. Unhandled lets the
  // routing go on.
  server_->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(Request{request.target, request.path, request.params});
    return httplib::Server::HandlerResponse::Unhandled;
  });
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("fake service: cannot bind 127.0.0.1");
}

FakeService::~FakeService() {
  // The server closes its bound socket only when stopped while running.
  if (server_ && !thread_.joinable() && !stopped_) start();
  stop();
  // stop() returns early in silent mode, as no thread ever ran, so this socket is closed here.
  if (silent_socket_ != no_test_socket) close_test_socket(silent_socket_);
}

void FakeService::listen_silently() {
  silent_socket_ = listen_on_loopback(port_);
  if (silent_socket_ == no_test_socket) throw std::runtime_error("fake service: cannot listen on 127.0.0.1");
}

// A second reply for the same path replaces the first. The lock makes this usable while the server
// is running.
void FakeService::reply(const std::string& path, int status, std::string body, std::string content_type) {
  std::lock_guard<std::mutex> lock(mutex_);
  replies_[path] = Reply{status, std::move(body), std::move(content_type)};
}

void FakeService::reply_with_file(const std::string& path, const std::string& file, int status) {
  reply(path, status, read_text_file(file));
}

// cpp-httplib tries handlers in the order they were added, so of two matching patterns the earlier
// wins.
void FakeService::route(const std::string& pattern, httplib::Server::Handler handler) {
  if (server_) server_->Get(pattern, std::move(handler));
}

void FakeService::post_route(const std::string& pattern, httplib::Server::Handler handler) {
  if (server_) server_->Post(pattern, std::move(handler));
}

void FakeService::put_route(const std::string& pattern, httplib::Server::Handler handler) {
  if (server_) server_->Put(pattern, std::move(handler));
}

// Looks up the path without its query string, so one reply serves all parameters of that path.
void FakeService::answer_from_replies(const httplib::Request& request, httplib::Response& response) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = replies_.find(request.path);
  if (found == replies_.end()) {
    response.status = 404;
    response.set_content("{\"errors\": [\"not found\"]}", "application/json");
    return;
  }
  response.status = found->second.status;
  response.set_content(found->second.body, found->second.content_type.c_str());
}

void FakeService::start() {
  if (mode_ == Mode::Silent || thread_.joinable()) return;
  // A restart needs the old port bound again, but the handlers are still there. The catch-all is
  // therefore added on the first start only, behind the routes, so that they win over it.
  if (stopped_) {
    if (!server_->bind_to_port("127.0.0.1", port_)) throw std::runtime_error("fake service: cannot bind again");
  } else {
    server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      answer_from_replies(request, response);
    });
  }
  // listen_after_bind() blocks until the server is stopped, hence the thread; the loop below waits
  // until it is really serving.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!server_->is_running()) {
    if (std::chrono::steady_clock::now() > give_up) throw std::runtime_error("fake service did not start");
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Does nothing when not running, so it can be called twice. The server must be told to stop before
// the join, or the join would never end; stopped_ then tells start() to bind again.
void FakeService::stop() {
  if (!thread_.joinable()) return;
  server_->stop();
  thread_.join();
  stopped_ = true;
}

std::string FakeService::base_url() const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

std::vector<FakeService::Request> FakeService::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::string provider_data(const std::string& name) {
  return read_text_file(std::string(ZENTREL_SOURCE_DIR) + "/tests/providers/data/" + name);
}

std::string read_text_file(const std::string& path) {
  // Binary mode keeps line endings as they are in the file on Windows too. An empty file gives an
  // empty string.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}
