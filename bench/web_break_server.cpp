// The web controller over a 16-team, 8-match tournament with labels written,
// for the break overlay's paint benchmark (bench/break_paint_bench.mjs), with the
// window's part played on standard input. Not a Google Benchmark.
// Usage: web_break_server; prints "port <n>", then for each line read
//   "message <text>"  sets the break screen's message (the title stays)
// and ends at the end of its input.
#include <QCoreApplication>

#include <unistd.h>

#include <iostream>
#include <string>

#include "program/live_events.h"
#include "support/standard_input_lines.h"
#include "web_bench_support.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const auto root = std::filesystem::temp_directory_path() / ("zentrel-web-break-" + std::to_string(::getpid()));
  auto filled = std::make_unique<Tournament>();
  web_bench::fill_tournament(*filled, root, 16, 8, 8 * 1024, 2);
  filled->crew.casters = {{"Ada Lane", "@adalane", "she/her"}, {"Bo Park", "", ""}};
  filled->crew.break_title = "Starting soon";
  web_bench::StoreSide store(std::move(filled), true);
  ListenAddress address;
  address.host = "127.0.0.1";
  address.port = 0;
  WebServerThread server(store.tournament(), store.control(), store.commands(), Logger(), ZENTREL_SOURCE_DIR, address);
  follow_with_live_events(store.pipeline(), server.events());
  if (!web_bench::bind_and_start(server)) return 1;
  store.service().refresh_views();
  std::cout << "port " << server.port() << std::endl;

  const auto input = take_standard_input_lines(app, [&](const std::string& line) {
    if (line.rfind("message ", 0) == 0) store.service().set_break_texts("Starting soon", line.substr(8));
  });
  const int result = app.exec();
  server.stop();
  std::filesystem::remove_all(root);
  return result;
}
