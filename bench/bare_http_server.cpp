// The reference for the web controller's throughput: bare cpp-httplib with the
// controller's transport settings (TCP_NODELAY, SO_REUSEADDR, keep-alive of 100
// requests or 2 s idle, 16 worker threads), answering every GET with a constant
// JSON body of a given size. Serves until killed (scripts/bench-web.sh).
// Usage: bare_http_server PORT BODY_BYTES
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <httplib.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bare_http_server PORT BODY_BYTES\n");
    return 2;
  }
  const int port = std::atoi(argv[1]);
  const std::string body(static_cast<std::size_t>(std::atoll(argv[2])), 'x');
  httplib::Server server;
  server.set_tcp_nodelay(true);
  server.set_socket_options([](socket_t socket) {
    int on = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  });
  server.set_keep_alive_max_count(100);
  server.set_keep_alive_timeout(2);
  server.new_task_queue = [] { return new httplib::ThreadPool(16); };
  server.Get(".*", [&body](const httplib::Request&, httplib::Response& response) {
    response.set_content(body, "application/json");
  });
  if (!server.bind_to_port("127.0.0.1", port)) {
    std::fprintf(stderr, "cannot listen on port %d\n", port);
    return 1;
  }
  std::fprintf(stderr, "serving %zu bytes on 127.0.0.1:%d\n", body.size(), port);
  return server.listen_after_bind() ? 0 : 1;
}
