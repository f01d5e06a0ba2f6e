// Importing a double-elimination event of 256 and of 1,024 entrants from a fake
// start.gg service on 127.0.0.1 that keeps the service's limits (1000 objects a
// reply, 80 requests per 60 s), through the program's own request budget: the
// whole import (requests, paging, the build) on a worker thread as the window
// runs it, then the built tournament put in place on the thread that plays the
// GUI thread. Throughout, every 50 ms, a probe asks the GUI thread for an empty
// turn (what the window needs to answer) and reads "/match/current" from the
// real web controller. import_s: the import's wall time; peak_rss_mb: the
// process's peak resident size after it; gui_max_ms, web_max_ms: the slowest
// probe answers.
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <QMetaObject>
#include <QThread>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include "app/imports/import_providers.h"
#include "qt_benchmark_main.h"
#include "tests/support/fake_startgg.h"
#include "web_bench_support.h"

namespace {

namespace fs = std::filesystem;

const std::string TOKEN = "bench-token";
const std::string EVENT = "tournament/bench-major/event/singles";

double peak_rss_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

FakeStartgg::Event event_of(int entrants) {
  FakeStartgg::Event event;
  event.id = "4242";
  event.name = "Singles";
  event.slug = EVENT;
  event.phase_groups = Json::array({{{"id", 1}, {"displayIdentifier", "1"}, {"phase", {{"id", 1}, {"phaseOrder", 1}}}}});
  std::vector<std::string> ids;
  for (int i = 0; i < entrants; ++i) {
    ids.push_back(std::to_string(100000 + i));
    // "Player N" names all compete for the same few codes: the generator's worst case.
    event.entrants.push_back(startgg_entrant(100000 + i, "Player " + std::to_string(i)));
  }
  event.sets = double_elimination_sets(ids, "1");
  return event;
}

const ImportProvider& startgg_provider() {
  for (const ImportProvider& provider : import_providers()) {
    if (provider.id == "startgg") return provider;
  }
  throw std::logic_error("start.gg is not registered");
}

// Probes the GUI thread and the web controller every 50 ms until stopped.
class Probes {
 public:
  Probes(QObject& gui, int port) : gui_(gui), port_(port), thread_([this] { run(); }) {}
  ~Probes() { stop(); }
  void stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
  }
  double gui_max_ms = 0;
  double web_max_ms = 0;
  int failures = 0;
  int probes = 0;

 private:
  void run() {
    httplib::Client client("127.0.0.1", port_);
    client.set_keep_alive(true);
    while (running_) {
      const auto start = std::chrono::steady_clock::now();
      QMetaObject::invokeMethod(&gui_, [] {}, Qt::BlockingQueuedConnection);
      const auto gui_done = std::chrono::steady_clock::now();
      auto read = client.Get("/match/current");
      const auto web_done = std::chrono::steady_clock::now();
      if (!read || read->status != 200) ++failures;
      gui_max_ms = std::max(gui_max_ms, std::chrono::duration<double, std::milli>(gui_done - start).count());
      web_max_ms = std::max(web_max_ms, std::chrono::duration<double, std::milli>(web_done - gui_done).count());
      ++probes;
      std::this_thread::sleep_until(start + std::chrono::milliseconds(50));
    }
  }
  QObject& gui_;
  int port_;
  std::atomic<bool> running_{true};
  std::thread thread_;
};

void BM_StartggImport(benchmark::State& state) {
  const int entrants = static_cast<int>(state.range(0));
  const fs::path root = fs::absolute(fs::path("startgg-import-bench-" + std::to_string(::getpid())));
  FakeStartgg fake(TOKEN);
  fake.add_event(event_of(entrants));
  fake.start();

  auto tournament = std::make_unique<Tournament>();
  web_bench::fill_tournament(*tournament, root, 8, 8, 1024, 0);
  web_bench::StoreSide store(std::move(tournament), true, root.string());
  QThread gui;
  gui.start();
  store.context().moveToThread(&gui);
  ListenAddress address;
  address.host = "127.0.0.1";
  address.port = 0;
  WebServerThread server(store.tournament(), store.control(), store.commands(), Logger(), ZENTREL_SOURCE_DIR, address);
  std::string error;
  if (!server.bind(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  server.start();

  const ImportProvider& provider = startgg_provider();
  const ImportSource source{EVENT, fake.base_url(), TOKEN, HttpTimeouts{}};
  double seconds = 0;
  Probes probes(store.context(), server.port());
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<BuiltImport> built;
    std::string failure;
    std::thread worker([&] {
      try {
        built = std::make_unique<BuiltImport>(provider.fetch(store.service().snapshot(), source, nullptr, Logger()));
      } catch (const std::exception& caught) {
        failure = caught.what();
      }
    });
    worker.join();
    if (!built) {
      state.SkipWithError(failure.c_str());
      break;
    }
    QMetaObject::invokeMethod(&store.context(), [&] { store.service().take_import(std::move(*built)); },
                              Qt::BlockingQueuedConnection);
    store.wait_until_written();
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(120));  // a probe after the last pass too
  probes.stop();
  state.counters["import_s"] = seconds;
  state.counters["peak_rss_mb"] = peak_rss_mb();
  state.counters["gui_max_ms"] = probes.gui_max_ms;
  state.counters["web_max_ms"] = probes.web_max_ms;
  state.counters["probes"] = probes.probes;
  state.counters["probe_failures"] = probes.failures;
  state.counters["matches"] = static_cast<double>(store.tournament().schedule.size());
  state.counters["requests"] = static_cast<double>(fake.seen().size());
  state.counters["rate_refusals"] = fake.refused_for_rate();
  server.stop();
  gui.quit();
  gui.wait();
  fs::remove_all(root);
}
// One import per size: the requests of both stay within one minute's budget.
BENCHMARK(BM_StartggImport)->Arg(256)->Arg(1024)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return run_qt_benchmarks(argc, argv); }
