// A full label pass against two bare writers that put exactly the same bytes under
// the same file names: "plain" with open/write/close (truncating in place), and
// "atomic" with a temporary file renamed over the target, the least any atomic
// replace costs. The three run interleaved, in turns, inside each iteration, so
// that all of them meet the same load on a shared machine; the figures are medians.
//
// Files go under $ZENTREL_BENCH_DIR (default: the current folder), so the same
// program measures any file system: run it on the project's disk and on /dev/shm.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/tournament.h"
#include "stream/label_writer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t image_size = 50 * 1024;
const std::vector<int> match_counts = {16, 64, 256};

// PNG signature followed by noise: as large and as incompressible as a real logo.
std::string png_noise(std::mt19937& random) {
  std::string bytes = "\x89PNG\r\n\x1a\n";
  bytes.reserve(image_size);
  while (bytes.size() < image_size) bytes += static_cast<char>(random() & 0xff);
  return bytes;
}

void write_file(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string read_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

fs::path bench_root() {
  const char* dir = std::getenv("ZENTREL_BENCH_DIR");
  return fs::absolute(fs::path(dir && *dir ? dir : ".") / ("label-pass-bench-" + std::to_string(::getpid())));
}

// A tournament of `matches` matches between distinct teams, each team with its own
// icon and hero image; the first half of the matches are played.
class BenchTournament {
 public:
  BenchTournament(const fs::path& root, int matches) : root_(root) {
    fs::create_directories(root_ / "images");
    std::mt19937 random(static_cast<unsigned>(matches));
    tournament.output_folder = (root_ / "labels").string() + "/";
    tournament.blank_image = (root_ / "images" / "blank.png").string();
    write_file(tournament.blank_image, png_noise(random));
    for (int m = 0; m < matches; ++m) {
      Match match;
      match.best_of = 3;
      for (int side = 0; side < 2; ++side) {
        std::string code = "T";
        code += std::to_string(2 * m + side);
        const std::string stem = (root_ / "images" / code).string();
        write_file(stem + "-icon.png", png_noise(random));
        write_file(stem + "-hero.png", png_noise(random));
        match.teams.push_back(tournament.add_team(Team{"", "Team " + code, code, 0, stem + "-hero.png", stem + "-icon.png"}));
      }
      tournament.add_match(match);
    }
    for (int m = 0; m < matches / 2; ++m) {
      for (int side : {0, 1, 0}) tournament.game_complete(side);
    }
  }
  BenchTournament(const BenchTournament&) = delete;
  BenchTournament& operator=(const BenchTournament&) = delete;
  ~BenchTournament() { fs::remove_all(root_); }

  bool pass() { return label_writer.run_pass(tournament, [] { return false; }).ok(); }

  // What one pass writes: every file of the label folder with its bytes.
  std::vector<std::pair<std::string, std::string>> label_files() const {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : fs::directory_iterator(tournament.output_folder)) {
      files.emplace_back(entry.path().filename().string(), read_file(entry.path()));
    }
    std::sort(files.begin(), files.end());
    return files;
  }

  fs::path folder(const std::string& name) const {
    fs::create_directories(root_ / name);
    return root_ / name;
  }

  Tournament tournament;
  LabelWriter label_writer;

 private:
  fs::path root_;
};

// Writes the given files, already in memory, into one folder with raw system calls.
class BareWriter {
 public:
  BareWriter(const fs::path& folder, const std::vector<std::pair<std::string, std::string>>& files)
      : files_(files), directory_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  BareWriter(const BareWriter&) = delete;
  BareWriter& operator=(const BareWriter&) = delete;
  ~BareWriter() { ::close(directory_); }

  bool plain() {
    for (const auto& [name, bytes] : files_) {
      if (!write_one(name.c_str(), bytes)) return false;
    }
    return true;
  }

  bool atomic() {
    std::string temp;
    for (const auto& [name, bytes] : files_) {
      temp.clear();
      temp.append(1, '.').append(name).append(".tmp");
      if (!write_one(temp.c_str(), bytes) || ::renameat(directory_, temp.c_str(), directory_, name.c_str()) != 0) {
        return false;
      }
    }
    return true;
  }

 private:
  bool write_one(const char* name, const std::string& bytes) {
    const int fd = ::openat(directory_, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    return ::close(fd) == 0 && written;
  }

  const std::vector<std::pair<std::string, std::string>>& files_;
  int directory_;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Medians: times in seconds; ratios taken iteration by iteration, between writers
// that ran back to back.
struct Figures {
  double pass = 0, plain = 0, atomic = 0;
  double pass_per_plain = 0, pass_per_atomic = 0;
  std::size_t files = 0;
};

std::vector<double> ratios(const std::vector<double>& numerators, const std::vector<double>& denominators) {
  std::vector<double> result;
  for (std::size_t i = 0; i < numerators.size() && i < denominators.size(); ++i) {
    result.push_back(numerators[i] / denominators[i]);
  }
  return result;
}

std::map<int, Figures>& figures() {
  static std::map<int, Figures> all;
  return all;
}

// Built once per size: the framework calls a benchmark several times.
std::map<int, std::unique_ptr<BenchTournament>>& bench_tournaments() {
  static std::map<int, std::unique_ptr<BenchTournament>> all;
  return all;
}

BenchTournament& bench_tournament(int matches) {
  auto& slot = bench_tournaments()[matches];
  if (!slot) slot = std::make_unique<BenchTournament>(bench_root() / std::to_string(matches), matches);
  return *slot;
}

void BM_LabelPass(benchmark::State& state) {
  const int matches = static_cast<int>(state.range(0));
  BenchTournament& bench = bench_tournament(matches);
  if (!bench.pass()) {
    state.SkipWithError("label pass failed");
    return;
  }
  const auto files = bench.label_files();
  BareWriter plain_writer(bench.folder("plain"), files);
  BareWriter atomic_writer(bench.folder("atomic"), files);

  std::vector<double> pass, plain, atomic;
  const std::vector<std::pair<std::vector<double>*, std::function<bool()>>> writers = {
      {&pass, [&] { return bench.pass(); }},
      {&plain, [&] { return plain_writer.plain(); }},
      {&atomic, [&] { return atomic_writer.atomic(); }},
  };
  std::size_t turn = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < writers.size(); ++i) {
      const auto& [times, write] = writers[(turn + i) % writers.size()];
      const auto start = Clock::now();
      if (!write()) {
        state.SkipWithError("write failed");
        return;
      }
      times->push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    ++turn;
    state.SetIterationTime(pass.back());
  }

  Figures& result = figures()[matches];
  result = {median(pass),
            median(plain),
            median(atomic),
            median(ratios(pass, plain)),
            median(ratios(pass, atomic)),
            files.size()};
  state.counters["files"] = static_cast<double>(files.size());
  state.counters["pass_ms"] = result.pass * 1e3;
  state.counters["plain_ms"] = result.plain * 1e3;
  state.counters["atomic_ms"] = result.atomic * 1e3;
  state.counters["pass/plain"] = result.pass_per_plain;
  state.counters["pass/atomic"] = result.pass_per_atomic;
  state.counters["pass_us/match"] = result.pass * 1e6 / matches;
}

void print_summary() {
  const auto& all = figures();
  if (all.empty()) return;
  const double base = all.begin()->second.pass / all.begin()->first;
  std::printf("\n%7s %6s %9s %9s %9s %10s %11s %9s %10s\n", "matches", "files", "pass ms", "plain ms", "atomic ms",
              "pass/plain", "pass/atomic", "us/match", "vs first");
  for (const auto& [matches, f] : all) {
    const double per_match = f.pass / matches;
    std::printf("%7d %6zu %9.2f %9.2f %9.2f %10.2f %11.2f %9.1f %10.2f\n", matches, f.files, f.pass * 1e3,
                f.plain * 1e3, f.atomic * 1e3, f.pass_per_plain, f.pass_per_atomic, per_match * 1e6, per_match / base);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (int matches : match_counts) {
    benchmark::RegisterBenchmark("BM_LabelPass", BM_LabelPass)
        ->Arg(matches)
        ->UseManualTime()
        ->MinTime(3.0)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_summary();
  bench_tournaments().clear();
  std::error_code ignored;
  fs::remove(bench_root(), ignored);
  return 0;
}
