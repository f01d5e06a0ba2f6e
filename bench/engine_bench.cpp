#include "engine/tournament.h"

#include <benchmark/benchmark.h>

#include "bench_schedule.h"

#include <algorithm>
#include <string>
#include <vector>

// Replays, standings and the schedule view over tournaments of growing size.
// Each reports its time per unit of work (per game, per team plus match), which
// must stay flat as the tournament grows: the work is linear.

namespace {

// Series results that finish a best-of 3: 2-0, 1-2 and 2-1.
const std::vector<std::vector<int>> kSeries = {{0, 0}, {1, 0, 1}, {0, 1, 0}};

// `match_count` best-of-3 matches between `match_count / 2` real teams, every
// match finished by game_complete, as on air.
Tournament finished_tournament(int match_count) {
  Tournament t;
  bench::add_teams_and_matches(t, match_count);
  for (int i = 0; i < match_count; ++i) {
    for (int side : kSeries[i % kSeries.size()]) t.game_complete(side);
  }
  return t;
}

void set_per_unit_counter(benchmark::State& state, const char* name, double units_per_iteration) {
  state.counters[name] =
      benchmark::Counter(units_per_iteration, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * units_per_iteration));
}

void BM_update_match_scores(benchmark::State& state) {
  Tournament t = finished_tournament(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    t.update_match_scores();
    benchmark::DoNotOptimize(t.current_match);
  }
  if (t.current_match != static_cast<long long>(t.schedule.size())) state.SkipWithError("replay left a match open");
  set_per_unit_counter(state, "time_per_game", static_cast<double>(t.game_history.size()));
  state.counters["games"] = static_cast<double>(t.game_history.size());
}
BENCHMARK(BM_update_match_scores)->Arg(128)->Arg(512)->Arg(2048)->Unit(benchmark::kMicrosecond);

void BM_get_standings(benchmark::State& state) {
  const Tournament t = finished_tournament(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<Standing> standings = t.get_standings();
    benchmark::DoNotOptimize(standings.data());
  }
  set_per_unit_counter(state, "time_per_team_and_match", static_cast<double>(t.teams.size() + t.matches.size()));
}
BENCHMARK(BM_get_standings)->Arg(128)->Arg(512)->Arg(2048)->Arg(8192)->Unit(benchmark::kMicrosecond);

void BM_get_schedule_standings_json(benchmark::State& state) {
  const Tournament t = finished_tournament(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Json view = t.get_schedule_standings_json();
    benchmark::DoNotOptimize(view);
  }
  set_per_unit_counter(state, "time_per_team_and_match", static_cast<double>(t.teams.size() + t.matches.size()));
}
BENCHMARK(BM_get_schedule_standings_json)->Arg(128)->Arg(512)->Arg(2048)->Arg(8192)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
