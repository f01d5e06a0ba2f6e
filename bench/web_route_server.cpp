// The web controller over a 32-team, 64-match tournament, for wrk
// (scripts/bench-web.sh). Not a Google Benchmark: it serves until killed.
// Usage: web_route_server PORT [IO_THREADS]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <QCoreApplication>

#include "web_bench_support.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: web_route_server PORT [IO_THREADS]\n");
    return 2;
  }
  const auto root = std::filesystem::temp_directory_path() / ("zentrel-web-route-" + std::to_string(::getpid()));
  auto filled = std::make_unique<Tournament>();
  web_bench::fill_tournament(*filled, root, 32, 64, 8 * 1024, 20);
  web_bench::StoreSide store(std::move(filled), false);
  Tournament& tournament = store.tournament();
  ControlState& control = store.control();
  ListenAddress address;
  address.host = "127.0.0.1";
  address.port = std::atoi(argv[1]);
  ServerLimits limits;
  if (argc == 3) limits.io_threads = static_cast<std::size_t>(std::atoi(argv[2]));
  WebServerThread server(tournament, control, store.commands(), Logger(), ZENTREL_SOURCE_DIR, address, {}, nullptr, limits);
  std::string error;
  if (!server.bind(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  server.start();
  std::fprintf(stderr, "serving on 127.0.0.1:%d\n", server.port());
  const int result = app.exec();
  std::filesystem::remove_all(root);
  return result;
}
