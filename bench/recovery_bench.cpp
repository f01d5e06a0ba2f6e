// What the recovery file costs the GUI thread per game, against the game's own
// handling there (the result command and the label pass written before the
// command counts as done), at 16, 64 and 256 matches; and how many writes a
// burst of 40 games makes once coalesced.
//
// Files go under $ZENTREL_BENCH_DIR (default: the current folder).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/persistence/tournament_setup.h"
#include "bench_schedule.h"
#include "engine/tournament.h"
#include "program/core.h"
#include "stream/label_writer.h"

namespace {

namespace fs = std::filesystem;

fs::path bench_folder(const std::string& name) {
  const char* base = std::getenv("ZENTREL_BENCH_DIR");
  const fs::path folder = fs::path(base ? base : ".") / ("zentrel-recovery-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "static");
  fs::create_directories(folder / "streamlabels");
  fs::copy_file(fs::path(ZENTREL_SOURCE_DIR) / "static" / "empty-graphic.png", folder / "static" / "empty-graphic.png");
  return folder;
}

// The store's side over `folder`, the labels left to the benchmark's own
// observer; with `record` the pipeline keeps the recovery file.
Core bench_core(const fs::path& folder, bool record) {
  CoreOptions options = CoreOptions::store_only(folder.string());
  options.config = config_from_json(folder.string(), Json{{"openfile", "tournament.json"}});
  options.write_labels = false;
  options.keep_recovery = record;
  return Core(std::move(options));
}

// `match_count` best-of-3 matches between `match_count / 2` teams, half of them played.
void fill(Tournament& tournament, const fs::path& folder, int match_count) {
  setup(tournament, folder.string());
  bench::add_teams_and_matches(tournament, match_count);
  for (int i = 0; i < match_count / 2; ++i) {
    tournament.game_complete(0);
    tournament.game_complete(0);
  }
}

// One iteration is a game and its undo, each through the service and pipeline,
// the labels written by an observer; with `record` the pipeline also hands the
// change to the recovery writer.
void game_handling(benchmark::State& state, bool record) {
  const fs::path folder = bench_folder(record ? "with" : "without");
  {
    Core core = bench_core(folder, record);
    Tournament& tournament = core.tournament();
    fill(tournament, folder, static_cast<int>(state.range(0)));
    TournamentService& service = core.service();
    LabelWriter labels;
    core.pipeline().add_observer([&](const Change&) { write_to_stream(tournament, labels, service.swapped()); });
    for (auto _ : state) {
      service.win(1);
      service.undo();
    }
    if (core.recovery()) core.recovery()->wait_until_written();
    state.counters["recovery_writes"] = core.recovery() ? core.recovery()->writes() : 0;
    state.counters["games"] = benchmark::Counter(static_cast<double>(state.iterations()) * 2);
    state.counters["per_game"] = benchmark::Counter(static_cast<double>(state.iterations()) * 2,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  }
  fs::remove_all(folder);
}

void BM_game_without_recovery(benchmark::State& state) { game_handling(state, false); }
void BM_game_with_recovery(benchmark::State& state) { game_handling(state, true); }
BENCHMARK(BM_game_without_recovery)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_game_with_recovery)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The recovery file's share alone: the copy under the store lock and the hand-over.
void BM_recovery_copy(benchmark::State& state) {
  const fs::path folder = bench_folder("copy");
  {
    Core core = bench_core(folder, true);
    fill(core.tournament(), folder, static_cast<int>(state.range(0)));
    Change change;
    change.stale = StaleViews::standings;
    change.tournament_changed = true;
    for (auto _ : state) core.pipeline().run(change);
    core.recovery()->wait_until_written();
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_recovery_copy)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond)->UseRealTime();

// 40 games back to back, each with its label pass as on air (range(1) = 1) or
// bare (0): how many times latest.json is written.
void BM_burst_of_40_games(benchmark::State& state) {
  const fs::path folder = bench_folder("burst");
  double writes = 0;
  {
    for (auto _ : state) {
      Core core = bench_core(folder, true);
      Tournament& tournament = core.tournament();
      fill(tournament, folder, static_cast<int>(state.range(0)));
      TournamentService& service = core.service();
      LabelWriter labels;
      if (state.range(1) != 0) {
        core.pipeline().add_observer([&](const Change&) { write_to_stream(tournament, labels, service.swapped()); });
      }
      for (int game = 0; game < 40; ++game) service.win(game % 2);
      core.recovery()->wait_until_written();
      writes += core.recovery()->writes();
    }
  }
  state.counters["writes_per_burst"] = writes / static_cast<double>(state.iterations());
  fs::remove_all(folder);
}
BENCHMARK(BM_burst_of_40_games)->Args({64, 0})->Args({64, 1})->Args({256, 0})->Args({256, 1})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
