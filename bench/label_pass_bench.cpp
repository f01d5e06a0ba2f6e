// Label passes at 16, 64 and 256 matches with a logo and a hero picture per team:
//  - BM_UnchangedPass: a pass where nothing changed;
//  - BM_FullPass: a pass that replaces every file the two states of the
//    tournament do not share, against three bare writers that put exactly the
//    same bytes under the same file names: "plain" with open/write/close
//    (truncating in place), "atomic" with a temporary file renamed over the
//    target, the least any atomic replace costs, and "dated", atomic with each
//    file dated a second ahead. The four run interleaved, in turns, inside each
//    iteration, so that all of them meet the same load on a shared machine; the
//    figures are medians, ratios taken iteration by iteration.
//
// A pass dates what it replaces by what the file had (see label_file_time), so
// the full pass is timed in the two cases a pass meets, each against the bare
// writer that does the same: "settled", the files last written in an earlier
// second, which the pass leaves dated by the write itself (against "atomic");
// and "within", every file already replaced once in this second, which the pass
// dates a second ahead (against "dated"). Each iteration waits for the clock's
// next second to set its case up, and one whose pass met another case (the
// second turned during it) is left out. A third change within one second, which
// also hands the files to the re-dating thread, has no bare counterpart and is
// not timed.
//
// Each writer's user and system CPU time (its thread's) is reported per run.
//
// Files go under $ZENTREL_BENCH_DIR (default: the current folder), so the same
// program measures any file system: run it on the project's disk and on /dev/shm.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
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
#include <thread>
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
// icon and hero image; the first half of the matches are played. Its other state
// (`other`) changes every label file the played half has: other names and
// tricodes, the pictures handed on to the next team, the other side winning,
// another best-of.
class BenchTournament {
 public:
  BenchTournament(const fs::path& root, int matches) : root_(root) {
    fs::create_directories(root_ / "images");
    std::mt19937 random(static_cast<unsigned>(matches));
    const std::string blank = (root_ / "images" / "blank.png").string();
    write_file(blank, png_noise(random));
    std::vector<std::string> stems;
    for (int t = 0; t < 2 * matches; ++t) {
      stems.push_back((root_ / "images" / ("T" + std::to_string(t))).string());
      write_file(stems.back() + "-icon.png", png_noise(random));
      write_file(stems.back() + "-hero.png", png_noise(random));
    }
    for (int state = 0; state < 2; ++state) {
      Tournament& tournament = states_[state];
      tournament.output_folder = (root_ / "labels").string() + "/";
      tournament.blank_image = blank;
      for (int m = 0; m < matches; ++m) {
        Match match;
        match.best_of = state == 0 ? 3 : 5;
        for (int side = 0; side < 2; ++side) {
          const int t = 2 * m + side;
          const std::string code = (state == 0 ? "T" : "S") + std::to_string(t);
          const std::string& stem = stems[static_cast<std::size_t>((t + state) % (2 * matches))];
          match.teams.push_back(tournament.add_team(
              Team{"", (state == 0 ? "Team " : "Squad ") + code, code, 0, stem + "-hero.png", stem + "-icon.png"}));
        }
        tournament.add_match(match);
      }
      for (int m = 0; m < matches / 2; ++m) {
        for (int side : {0, 1, 0}) tournament.game_complete(state == 0 ? side : 1 - side);
      }
    }
  }
  BenchTournament(const BenchTournament&) = delete;
  BenchTournament& operator=(const BenchTournament&) = delete;
  ~BenchTournament() { fs::remove_all(root_); }

  // A pass of the state shown now; with `other` of the other one. Returns the
  // number of files it replaced, -1 when it failed.
  long pass(bool other = false) {
    if (other) shown_ = 1 - shown_;
    const LabelPassResult result = label_writer.run_pass(states_[shown_], [] { return false; });
    return result.ok() ? static_cast<long>(result.files.replaced.size()) : -1;
  }

  // What the label folder holds now: every file with its bytes.
  std::vector<std::pair<std::string, std::string>> label_files() const {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : fs::directory_iterator(states_[0].output_folder)) {
      if (entry.is_directory()) continue;  // the writer's temporary files
      files.emplace_back(entry.path().filename().string(), read_file(entry.path()));
    }
    std::sort(files.begin(), files.end());
    return files;
  }

  fs::path folder(const std::string& name) const {
    fs::create_directories(root_ / name);
    return root_ / name;
  }

  LabelWriter label_writer;

 private:
  fs::path root_;
  Tournament states_[2];
  int shown_ = 0;
};

using Files = std::vector<std::pair<std::string, std::string>>;

// Writes the given files, already in memory, into one folder with raw system
// calls; each call writes the other of the two sets (the two states' bytes).
class BareWriter {
 public:
  BareWriter(const fs::path& folder, const Files& first, const Files& second)
      : sets_{&first, &second}, directory_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  BareWriter(const BareWriter&) = delete;
  BareWriter& operator=(const BareWriter&) = delete;
  ~BareWriter() { ::close(directory_); }

  bool plain() {
    for (const auto& [name, bytes] : next_set()) {
      if (!write_one(name.c_str(), bytes)) return false;
    }
    return true;
  }

  bool atomic(bool dated = false) {
    std::string temp;
    for (const auto& [name, bytes] : next_set()) {
      temp.clear();
      temp.append(1, '.').append(name).append(".tmp");
      if (!write_one(temp.c_str(), bytes, dated) ||
          ::renameat(directory_, temp.c_str(), directory_, name.c_str()) != 0) {
        return false;
      }
    }
    return true;
  }

 private:
  const Files& next_set() {
    turn_ = 1 - turn_;
    return *sets_[turn_];
  }

  bool write_one(const char* name, const std::string& bytes, bool dated = false) {
    const int fd = ::openat(directory_, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    if (dated) {
      timespec now{};
      ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
      const timespec times[2] = {{0, UTIME_OMIT}, {now.tv_sec + 1, 0}};
      written = ::futimens(fd, times) == 0 && written;
    }
    return ::close(fd) == 0 && written;
  }

  const Files* sets_[2];
  int directory_;
  int turn_ = 1;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

std::vector<double> ratios(const std::vector<double>& numerators, const std::vector<double>& denominators) {
  std::vector<double> result;
  for (std::size_t i = 0; i < numerators.size() && i < denominators.size(); ++i) {
    result.push_back(numerators[i] / denominators[i]);
  }
  return result;
}

// The dating cases of a full pass, with the bare writer that dates as it does.
enum Dating { settled = 0, within = 1 };
const char* const dating_names[] = {"settled", "within"};

// One writer's runs: wall time, and its thread's user and system CPU time, in
// seconds.
struct Runs {
  std::vector<double> wall, user, system;
};

double seconds_of(const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec * 1e-6; }

// Medians: times in seconds.
struct Figures {
  double pass = 0, plain = 0, atomic = 0, dated = 0;
  double pass_per_plain = 0, pass_per_fair = 0;
  double pass_user = 0, pass_system = 0, fair_user = 0, fair_system = 0;
  std::size_t files = 0, replaced = 0, runs = 0, left_out = 0;
};

std::map<int, double>& unchanged_figures() {
  static std::map<int, double> all;
  return all;
}

std::map<std::pair<int, int>, Figures>& full_figures() {
  static std::map<std::pair<int, int>, Figures> all;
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

// The files of `to` whose bytes differ from `from`'s.
Files changed_files(const Files& from, const Files& to) {
  const std::map<std::string, std::string> before(from.begin(), from.end());
  Files changed;
  for (const auto& [name, bytes] : to) {
    const auto old = before.find(name);
    if (old == before.end() || old->second != bytes) changed.emplace_back(name, bytes);
  }
  return changed;
}

// The clock the kernel dates files by.
timespec file_clock() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now;
}

void wait_for_second_after(time_t second) {
  while (file_clock().tv_sec <= second) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// How the pass dated `path`: a second ahead of `second` ("within"), or by the
// write itself in `second` ("settled"); -1 for anything else.
int dating_of(const fs::path& path, time_t second) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return -1;
  if (info.st_mtim.tv_sec == second + 1 && info.st_mtim.tv_nsec == 0) return within;
  if (info.st_mtim.tv_sec == second && info.st_mtim.tv_nsec != 0) return settled;
  return -1;
}

// A pass where nothing changed, the writer's usual case between two changes:
// what it wrote has settled (a file written within the last 2 s is compared
// with the disk, in case it was changed behind the writer's back meanwhile).
void BM_UnchangedPass(benchmark::State& state) {
  const int matches = static_cast<int>(state.range(0));
  BenchTournament& bench = bench_tournament(matches);
  if (bench.pass() < 0) {
    state.SkipWithError("label pass failed");
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  bench.pass();
  std::vector<double> times;
  for (auto _ : state) {
    const auto start = Clock::now();
    if (bench.pass() != 0) {
      state.SkipWithError("a pass with nothing changed replaced files");
      return;
    }
    times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    state.SetIterationTime(times.back());
  }
  unchanged_figures()[matches] = median(times);
  state.counters["unchanged_ms"] = median(times) * 1e3;
}

// Every pass writes the other state, so it replaces every file that differs
// between the two; the bare writers write exactly those files with those bytes.
void BM_FullPass(benchmark::State& state) {
  const int matches = static_cast<int>(state.range(0));
  const auto dating = static_cast<Dating>(state.range(1));
  BenchTournament& bench = bench_tournament(matches);
  bench.pass();
  const Files first = bench.label_files();
  bench.pass(true);
  const Files second = bench.label_files();
  const Files to_first = changed_files(second, first);
  const Files to_second = changed_files(first, second);
  if (to_first.size() != to_second.size() || to_first.empty()) {
    state.SkipWithError("the two states do not replace the same number of files");
    return;
  }
  BareWriter plain_writer(bench.folder("plain"), to_first, to_second);
  BareWriter atomic_writer(bench.folder("atomic"), to_first, to_second);
  BareWriter dated_writer(bench.folder("dated"), to_first, to_second);
  plain_writer.plain();
  atomic_writer.atomic();  // all now hold the second state, as the label folder does
  dated_writer.atomic(true);
  const fs::path probe = fs::path(bench.folder("labels")) / to_first.front().first;

  Runs pass, plain, atomic, dated;
  time_t dated_until = file_clock().tv_sec + 1;  // the latest second a pass may have given its files
  bool pass_ok = true;
  time_t pass_second = 0;
  const std::vector<std::pair<Runs*, std::function<bool()>>> writers = {
      {&pass,
       [&] {
         pass_second = file_clock().tv_sec;
         pass_ok = bench.pass(true) == static_cast<long>(to_first.size());
         return pass_ok;
       }},
      {&plain, [&] { return plain_writer.plain(); }},
      {&atomic, [&] { return atomic_writer.atomic(); }},
      {&dated, [&] { return dated_writer.atomic(true); }},
  };
  std::size_t turn = 0, left_out = 0;
  for (auto _ : state) {
    // Set the case up, untimed: files of an earlier second, replaced once more
    // in this one for "within".
    state.PauseTiming();
    wait_for_second_after(dated_until);
    if (dating == within && bench.pass(true) != static_cast<long>(to_first.size())) {
      state.SkipWithError("the setting-up pass replaced other files");
      return;
    }
    state.ResumeTiming();
    double wall[4], user[4], system[4];
    for (std::size_t i = 0; i < writers.size(); ++i) {
      const std::size_t index = (turn + i) % writers.size();
      rusage before{}, after{};
      ::getrusage(RUSAGE_THREAD, &before);
      const auto start = Clock::now();
      if (!writers[index].second()) {
        state.SkipWithError("write failed, or the pass replaced other files");
        return;
      }
      wall[index] = std::chrono::duration<double>(Clock::now() - start).count();
      ::getrusage(RUSAGE_THREAD, &after);
      user[index] = seconds_of(after.ru_utime) - seconds_of(before.ru_utime);
      system[index] = seconds_of(after.ru_stime) - seconds_of(before.ru_stime);
    }
    ++turn;
    const int met = dating_of(probe, pass_second);
    dated_until = met == settled ? pass_second : pass_second + 1;
    state.SetIterationTime(wall[0]);
    if (met != dating) {
      ++left_out;
      continue;
    }
    for (std::size_t index = 0; index < writers.size(); ++index) {
      Runs& runs = *writers[index].first;
      runs.wall.push_back(wall[index]);
      runs.user.push_back(user[index]);
      runs.system.push_back(system[index]);
    }
  }
  const Runs& fair = dating == within ? dated : atomic;
  Figures& result = full_figures()[{matches, dating}];
  result.pass = median(pass.wall);
  result.plain = median(plain.wall);
  result.atomic = median(atomic.wall);
  result.dated = median(dated.wall);
  result.pass_per_plain = median(ratios(pass.wall, plain.wall));
  result.pass_per_fair = median(ratios(pass.wall, fair.wall));
  result.pass_user = median(pass.user);
  result.pass_system = median(pass.system);
  result.fair_user = median(fair.user);
  result.fair_system = median(fair.system);
  result.files = first.size();
  result.replaced = to_first.size();
  result.runs = pass.wall.size();
  result.left_out = left_out;
  state.SetLabel(dating_names[dating]);
  state.counters["files"] = static_cast<double>(result.files);
  state.counters["replaced"] = static_cast<double>(result.replaced);
  state.counters["pass_ms"] = result.pass * 1e3;
  state.counters["pass/plain"] = result.pass_per_plain;
  state.counters["pass/fair"] = result.pass_per_fair;
  state.counters["left_out"] = static_cast<double>(left_out);
}

void print_summary() {
  for (const auto& [matches, unchanged] : unchanged_figures()) {
    std::printf("\nunchanged pass, %d matches: %.2f ms", matches, unchanged * 1e3);
  }
  if (full_figures().empty()) return;
  std::printf("\n\nfull pass against the bare writer that dates as it does (settled: atomic; within: dated)\n");
  std::printf("%7s %8s %6s %8s %5s %8s %8s %8s %8s %10s %9s %19s %19s\n", "matches", "dating", "files", "replaced",
              "runs", "pass ms", "plain ms", "atom. ms", "dated ms", "pass/plain", "pass/fair", "pass user/sys ms",
              "fair user/sys ms");
  for (const auto& [key, f] : full_figures()) {
    std::printf("%7d %8s %6zu %8zu %5zu %8.2f %8.2f %8.2f %8.2f %10.2f %9.2f %9.2f/%-9.2f %9.2f/%-9.2f\n", key.first,
                dating_names[key.second], f.files, f.replaced, f.runs, f.pass * 1e3, f.plain * 1e3, f.atomic * 1e3,
                f.dated * 1e3, f.pass_per_plain, f.pass_per_fair, f.pass_user * 1e3, f.pass_system * 1e3,
                f.fair_user * 1e3, f.fair_system * 1e3);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (int matches : match_counts) {
    benchmark::RegisterBenchmark("BM_UnchangedPass", BM_UnchangedPass)
        ->Arg(matches)
        ->UseManualTime()
        ->MinTime(2.0)
        ->Unit(benchmark::kMillisecond);
    // Each iteration waits for the clock's next second or two: a fixed count.
    for (const Dating dating : {settled, within}) {
      benchmark::RegisterBenchmark("BM_FullPass", BM_FullPass)
          ->Args({matches, dating})
          ->UseManualTime()
          ->Iterations(dating == settled ? 21 : 15)
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_summary();
  bench_tournaments().clear();
  std::error_code ignored;
  fs::remove(bench_root(), ignored);
  return 0;
}
