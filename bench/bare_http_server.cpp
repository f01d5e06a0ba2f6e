// The reference for the web controller's throughput: bare cpp-httplib with the
// controller's transport (GatedHttpServer), answering every GET with a constant JSON body
// of a given size. Serves until killed (scripts/bench-web.sh).
// Usage: bare_http_server PORT BODY_BYTES
#include <cstdio>
#include <cstdlib>
#include <string>

#include <httplib.h>

#include "web/gated_http_server.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bare_http_server PORT BODY_BYTES\n");
    return 2;
  }
  const int port = std::atoi(argv[1]);
  const std::string body(static_cast<std::size_t>(std::atoll(argv[2])), 'x');
  GatedHttpServer server;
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
