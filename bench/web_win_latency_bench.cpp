// From a win command's send to the read of "/match/current" that shows it, on a
// 16-match tournament, through the real web controller, with the label pass that
// the window's handler runs on the GUI thread (labels:1), and without it
// (labels:0) to show what the web side itself costs. Labels go under
// $ZENTREL_BENCH_DIR (default: the current folder): run once on the project's
// disk and once on /dev/shm.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include "engine/json.h"
#include "web_bench_support.h"

namespace {

namespace fs = std::filesystem;

fs::path bench_root() {
  const char* dir = std::getenv("ZENTREL_BENCH_DIR");
  return fs::absolute(fs::path(dir && *dir ? dir : ".") / ("web-latency-bench-" + std::to_string(::getpid())));
}

double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

void BM_WinVisibleInCurrentMatch(benchmark::State& state) {
  const fs::path root = bench_root();
  Tournament tournament;
  web_bench::fill_tournament(tournament, root, 32, 16, 50 * 1024, 0);
  LabelWriter first_pass;
  write_to_stream(tournament, first_pass, false);  // the first pass makes the folder

  QThread gui;
  gui.start();
  ControlState control;
  RequestRegistry registry;
  web_bench::WindowStandIn window(tournament, control, state.range(0) != 0);
  window.moveToThread(&gui);
  ListenAddress address;
  address.host = "127.0.0.1";
  address.port = 0;
  WebServerThread server(tournament, control, registry, ZENTREL_SOURCE_DIR, address);
  connect_web_commands(server, window, window, registry);
  std::string error;
  if (!server.bind(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  server.start();

  httplib::Client client("127.0.0.1", server.port());
  client.set_keep_alive(true);
  std::vector<double> latencies;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto win = client.Get("/win/blue");
    auto read = client.Get("/match/current");
    const auto end = std::chrono::steady_clock::now();
    if (!win || win->status != 200 || !read || Json::parse(read->body)["match"]["scores"][0] != 1) {
      state.SkipWithError("the win was not visible in the read that followed it");
      break;
    }
    const double seconds = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(seconds);
    latencies.push_back(seconds * 1000);
    QMetaObject::invokeMethod(&window, [&window] { window.undo_last_game(); }, Qt::BlockingQueuedConnection);
  }
  state.counters["p50_ms"] = percentile(latencies, 0.5);
  state.counters["p90_ms"] = percentile(latencies, 0.9);
  state.counters["p99_ms"] = percentile(latencies, 0.99);
  state.counters["max_ms"] = percentile(latencies, 1.0);

  server.stop();
  gui.quit();
  gui.wait();
  fs::remove_all(root);
}
BENCHMARK(BM_WinVisibleInCurrentMatch)
    ->ArgName("labels")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
