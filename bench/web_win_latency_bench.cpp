// From a win command's send to the read of "/match/current" that shows it, on a
// 16-match tournament, through the real web controller, with the label pass that
// the win asks the label worker for (labels:1; the win is answered once the pass
// has written), and without it (labels:0) to show what the web side itself costs;
// either way the recovery file holds the game before the win is answered.
// Then a burst of wins at 256 matches (BM_BurstOfWins). Labels go under
// $ZENTREL_BENCH_DIR (default: the current folder): run once on the project's
// disk and once on /dev/shm. win_p50_ms/win_p99_ms: the win's own reply time.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include <QMetaObject>
#include <QThread>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include "engine/json.h"
#include "qt_benchmark_main.h"
#include "web_bench_support.h"

namespace {

namespace fs = std::filesystem;

fs::path bench_root() {
  const char* dir = std::getenv("ZENTREL_BENCH_DIR");
  return fs::absolute(fs::path(dir && *dir ? dir : ".") / ("web-latency-bench-" + std::to_string(::getpid())));
}

std::string read_text(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

// A tournament of `matches` served by the real web controller, its commands
// applied on a thread that plays the GUI thread.
class ServedTournament {
 public:
  ServedTournament(int matches, bool write_labels)
      : root_(bench_root()), store_(served_store(root_, matches, write_labels)), tournament(store_->tournament()) {
    gui_.start();
    store_->context().moveToThread(&gui_);
    ListenAddress address;
    address.host = "127.0.0.1";
    address.port = 0;
    server_ = std::make_unique<WebServerThread>(tournament, store_->control(), store_->commands(), Logger(), ZENTREL_SOURCE_DIR,
                                                address);
    bound_ = server_->bind(&error);
    if (bound_) server_->start();
  }
  ~ServedTournament() {
    if (bound_) server_->stop();
    gui_.quit();
    gui_.wait();
    fs::remove_all(root_);
  }

  bool serving() const { return bound_; }
  int port() const { return server_->port(); }
  fs::path labels() const { return tournament.output_folder; }
  // Undoes `games` on the GUI side and waits until the labels show it.
  void undo(int games) {
    web_bench::StoreSide& store = *store_;
    for (int game = 0; game < games; ++game) {
      QMetaObject::invokeMethod(&store.context(), [&store] { store.service().undo(); }, Qt::BlockingQueuedConnection);
    }
    store.wait_until_written();
  }

 private:
  // The store filled and its labels written once before the core follows it.
  static std::unique_ptr<web_bench::StoreSide> served_store(const fs::path& root, int matches, bool write_labels) {
    auto tournament = std::make_unique<Tournament>();
    web_bench::fill_tournament(*tournament, root, 32, matches, 50 * 1024, 0);
    LabelWriter first_pass;
    write_to_stream(*tournament, first_pass, false);  // the first pass makes the folder
    return std::make_unique<web_bench::StoreSide>(std::move(tournament), write_labels, root.string());
  }

  fs::path root_;
  QThread gui_;
  std::unique_ptr<web_bench::StoreSide> store_;
  std::unique_ptr<WebServerThread> server_;
  bool bound_ = false;

 public:
  Tournament& tournament;
  std::string error;
};

void BM_WinVisibleInCurrentMatch(benchmark::State& state) {
  ServedTournament served(16, state.range(0) != 0);
  if (!served.serving()) {
    state.SkipWithError(served.error.c_str());
    return;
  }
  httplib::Client client("127.0.0.1", served.port());
  client.set_keep_alive(true);
  std::vector<double> latencies, win_replies;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto win = client.Get("/win/blue");
    win_replies.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    auto read = client.Get("/match/current");
    const auto end = std::chrono::steady_clock::now();
    if (!win || win->status != 200 || !read || Json::parse(read->body)["match"]["scores"][0] != 1) {
      state.SkipWithError("the win was not visible in the read that followed it");
      break;
    }
    const double seconds = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(seconds);
    latencies.push_back(seconds * 1000);
    served.undo(1);
  }
  state.counters["p50_ms"] = percentile(latencies, 0.5);
  state.counters["p90_ms"] = percentile(latencies, 0.9);
  state.counters["p99_ms"] = percentile(latencies, 0.99);
  state.counters["max_ms"] = percentile(latencies, 1.0);
  state.counters["win_p50_ms"] = percentile(win_replies, 0.5);
  state.counters["win_p99_ms"] = percentile(win_replies, 0.99);
}
BENCHMARK(BM_WinVisibleInCurrentMatch)
    ->ArgName("labels")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);

// Back-pressure: 40 web wins sent back to back at 256 matches (a fast or retrying
// client). applied_ms: from the first send until a read shows all 40 applied;
// on_air_ms: until the labels show the last one. Each win of the burst decides
// half a best-of-3, so the 40 end on the 21st match with the 20th won 2 - 0.
void BM_BurstOfWins(benchmark::State& state) {
  constexpr int wins = 40;
  ServedTournament served(256, true);
  if (!served.serving()) {
    state.SkipWithError(served.error.c_str());
    return;
  }
  const std::string expected_match = served.tournament.schedule[wins / 2];
  const fs::path labels = served.labels();
  httplib::Client client("127.0.0.1", served.port());
  client.set_keep_alive(true);
  client.set_read_timeout(60);
  const auto on_air = [&] {
    return read_text(labels / "current-match-teams.txt") == "Team T8 vs Team T9\n" &&
           read_text(labels / "last-match-scores-horizontal.txt") == "2 - 0";
  };
  std::vector<double> applied_ms, on_air_ms;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int win = 0; win < wins; ++win) {
      auto reply = client.Get("/win/blue");
      if (!reply || reply->status != 200) {
        state.SkipWithError("a win of the burst was refused");
        return;
      }
    }
    while (true) {
      auto read = client.Get("/match/current");
      if (read && Json::parse(read->body)["match"]["id"] == expected_match) break;
    }
    applied_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    while (!on_air()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    on_air_ms.push_back(seconds * 1000);
    served.undo(wins);
  }
  state.counters["applied_ms"] = percentile(applied_ms, 0.5);
  state.counters["on_air_ms"] = percentile(on_air_ms, 0.5);
}
BENCHMARK(BM_BurstOfWins)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return run_qt_benchmarks(argc, argv); }
