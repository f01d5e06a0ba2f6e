// A win on air, in process with the real label pass, at 16, 64 and 256 matches:
//  - held_ms: the time the GUI thread spends on one win (the result recorded and a
//    pass asked for), with mode:worker, today's path; with mode:inline the pass
//    runs on the calling thread, as the window used to run it;
//  - on_air_ms (the benchmark's time): from the win to the new score in
//    "current-match-blue-score.txt", polled on disk;
//  - bare_ms: a bare writer that atomically writes only the files the win changes,
//    once, with no comparison, the floor for any pass.
// Each iteration is a win then its undo (not timed), so every win writes the same
// files. Labels go under $ZENTREL_BENCH_DIR (default: the current folder): run it
// on the project's disk.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/commands/control_state.h"
#include "app/commands/results_desk.h"
#include "engine/tournament.h"
#include "stream/label_pass_queue.h"
#include "stream/label_writer.h"
#include "web_bench_support.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path bench_root() {
  const char* dir = std::getenv("ZENTREL_BENCH_DIR");
  return fs::absolute(fs::path(dir && *dir ? dir : ".") / ("label-on-air-bench-" + std::to_string(::getpid())));
}

std::string read_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::map<std::string, std::string> read_folder(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) files[entry.path().filename().string()] = read_file(entry.path());
  return files;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Temporary file and rename, as the pass replaces a file, without comparing first.
void write_atomically(const fs::path& folder, const std::string& name, const std::string& bytes) {
  const std::string temp = (folder / ("." + name + ".bare")).string();
  const int file = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (file < 0 || ::write(file, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::close(file) != 0) {
    std::abort();
  }
  if (::rename(temp.c_str(), (folder / name).c_str()) != 0) std::abort();
}

void BM_WinOnAir(benchmark::State& state) {
  const int matches = static_cast<int>(state.range(0));
  const bool inline_pass = state.range(1) != 0;
  const fs::path root = bench_root();
  Tournament tournament;
  web_bench::fill_tournament(tournament, root, 32, matches, 50 * 1024, 0);
  const fs::path labels = tournament.output_folder;
  ControlState control;
  ResultsDesk desk(tournament, control);
  LabelWriter writer;
  writer.run_pass(tournament, [] { return false; });

  // What one win changes, for the bare writer.
  const auto before = read_folder(labels);
  desk.win(0);
  writer.run_pass(tournament, [] { return false; });
  const auto after = read_folder(labels);
  std::vector<std::pair<std::string, std::string>> changed;
  for (const auto& [name, bytes] : after) {
    if (before.at(name) != bytes) changed.emplace_back(name, bytes);
  }
  desk.undo();
  writer.run_pass(tournament, [] { return false; });

  LabelPassQueue queue(writer, tournament, [&desk] { return desk.swapped(); });
  const std::string score_file = (labels / "current-match-blue-score.txt").string();
  std::vector<double> held, on_air, bare;
  for (auto _ : state) {
    const auto start = Clock::now();
    desk.win(0);
    if (inline_pass) {
      writer.run_pass(tournament, [&desk] { return desk.swapped(); });
    } else {
      queue.request();
    }
    held.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    while (read_file(score_file) != "1\n") std::this_thread::sleep_for(std::chrono::microseconds(100));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    on_air.push_back(seconds * 1000);

    queue.wait_until_written();
    desk.undo();
    writer.run_pass(tournament, [] { return false; });
    const auto bare_start = Clock::now();
    for (const auto& [name, bytes] : changed) write_atomically(labels, name, bytes);
    bare.push_back(std::chrono::duration<double, std::milli>(Clock::now() - bare_start).count());
    writer.run_pass(tournament, [] { return false; });  // back to the state before the win
  }
  state.counters["on_air_ms"] = median(on_air);
  state.counters["held_ms"] = median(held);
  state.counters["bare_ms"] = median(bare);
  state.counters["changed_files"] = static_cast<double>(changed.size());
  fs::remove_all(root);
}
BENCHMARK(BM_WinOnAir)
    ->ArgNames({"matches", "inline"})
    ->ArgsProduct({{16, 64, 256}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);

}  // namespace

BENCHMARK_MAIN();
