#pragma once

#include <httplib.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "test_sockets.h"

// A fake remote HTTP service: a cpp-httplib server on 127.0.0.1 on a
// free port, serving on a thread of its own. Add replies and routes, then
// start(); the destructor stops and joins.
//
// In Silent mode it only listens: connections are accepted by the system but no
// byte is ever read or answered, for time-out tests. Made with a certificate and
// key, it speaks HTTPS.
class FakeService {
 public:
  enum class Mode { Answering, Silent };

  struct Request {
    std::string target;  // as sent, still percent-encoded
    std::string path;    // decoded
    httplib::Params params;
  };

  explicit FakeService(Mode mode = Mode::Answering);
  // HTTPS with the given PEM certificate and private key files.
  FakeService(const std::string& certificate_file, const std::string& key_file);
  ~FakeService();
  FakeService(const FakeService&) = delete;
  FakeService& operator=(const FakeService&) = delete;

  // A fixed reply for GET of the exact (decoded) path. Unknown paths get 404.
  void reply(const std::string& path, int status, std::string body,
             std::string content_type = "application/json");
  // A reply with the body of a file read now.
  void reply_with_file(const std::string& path, const std::string& file, int status = 200);
  // A handler of its own for GET of paths matching `pattern` (regular expression).
  void route(const std::string& pattern, httplib::Server::Handler handler);
  // The same for POST and PUT.
  void post_route(const std::string& pattern, httplib::Server::Handler handler);
  void put_route(const std::string& pattern, httplib::Server::Handler handler);

  // Returns once the server accepts connections. Add replies and routes first.
  // After stop(), connections are refused until start() serves again on the
  // same port.
  void start();
  void stop();

  int port() const { return port_; }
  std::string base_url() const;  // "http://127.0.0.1:PORT" ("https://" with TLS)

  // Every request received so far, in order.
  std::vector<Request> requests() const;

 private:
  struct Reply {
    int status;
    std::string body;
    std::string content_type;
  };

  void listen_silently();
  void bind_server();
  void answer_from_replies(const httplib::Request& request, httplib::Response& response) const;

  Mode mode_;
  bool tls_ = false;
  bool stopped_ = false;
  int port_ = 0;
  TestSocket silent_socket_ = no_test_socket;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::map<std::string, Reply> replies_;
  std::vector<Request> requests_;
};

// The whole content of a file; throws std::runtime_error when it cannot be read.
std::string read_text_file(const std::string& path);

// One of the team's hand-written service replies in tests/providers/data.
std::string provider_data(const std::string& name);
