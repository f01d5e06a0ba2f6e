// Importing a 256-participant, 255-match double-elimination tournament from a
// fake Challonge service on 127.0.0.1: the poll (requests and parsing), the load
// (teams, tricodes, schedule, replayed results and the label pass), and both.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/persistence/tournament_setup.h"
#include "engine/tournament.h"
#include "providers/challonge.h"
#include "stream/label_writer.h"
#include "tests/support/fake_service.h"

namespace {

constexpr int PARTICIPANTS = 256;
const std::string CODE = "bench-cup";

Json participant(int number) {
  // "Team N" names all compete for the same few codes: the generator's worst case.
  const std::string name = "Team " + std::to_string(number);
  return {{"participant",
           {{"id", 1000 + number}, {"name", name}, {"display_name", name}, {"group_player_ids", Json::array()}}}};
}

Json match(int id, const std::string& state, const Json& player1, const Json& player2, const Json& winner,
           const std::string& scores_csv) {
  return {{"match",
           {{"id", id},
            {"state", state},
            {"player1_id", player1},
            {"player2_id", player2},
            {"winner_id", winner},
            {"scores_csv", scores_csv}}}};
}

// Winners round 1 complete (128), winners round 2 half complete and half open
// (64), losers round 1 waiting for their second player (63).
Json generated_matches() {
  Json matches = Json::array();
  int id = 50000;
  const char* results[] = {"2-0", "2-1", "1-2", "0-2"};
  for (int i = 0; i < PARTICIPANTS / 2; ++i) {
    const int first = 1001 + 2 * i;
    const std::string scores = results[i % 4];
    const int winner = scores[0] == '2' ? first : first + 1;
    matches.push_back(match(++id, "complete", first, first + 1, winner, scores));
  }
  for (int i = 0; i < PARTICIPANTS / 4; ++i) {
    const int first = 1001 + 4 * i;
    const bool complete = i % 2 == 0;
    matches.push_back(match(++id, complete ? "complete" : "open", first, first + 2,
                            complete ? Json(first + 2) : Json(nullptr), complete ? "1-3" : ""));
  }
  for (int i = 0; i < 63; ++i) matches.push_back(match(++id, "pending", 1002 + 2 * i, nullptr, nullptr, ""));
  return matches;
}

Json generated_participants() {
  Json participants = Json::array();
  for (int number = 1; number <= PARTICIPANTS; ++number) participants.push_back(participant(number));
  return participants;
}

// A data folder with the shipped images, so label passes run as in the program.
class BenchFolder {
 public:
  BenchFolder() {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    std::filesystem::copy(std::string(ZENTREL_SOURCE_DIR) + "/static", path + "/static",
                          std::filesystem::copy_options::recursive);
  }
  ~BenchFolder() { std::filesystem::remove_all(path); }
  const std::string path = (std::filesystem::temp_directory_path() / "zentrel-import-bench").string();
};

class ChallongeService {
 public:
  ChallongeService() {
    service.reply("/v1/tournaments/" + CODE + "/matches.json", 200, generated_matches().dump());
    service.reply("/v1/tournaments/" + CODE + "/participants.json", 200, generated_participants().dump());
    service.start();
  }
  FakeService service;
};

void BM_ChallongePoll(benchmark::State& state) {
  ChallongeService fake;
  for (auto _ : state) benchmark::DoNotOptimize(poll_challonge(CODE, "key", fake.service.base_url()));
}
BENCHMARK(BM_ChallongePoll)->Unit(benchmark::kMillisecond);

void BM_ChallongeLoad(benchmark::State& state) {
  BenchFolder folder;
  ChallongeService fake;
  const Json poll = poll_challonge(CODE, "key", fake.service.base_url());
  Tournament tournament;
  LabelWriter label_writer;
  setup(tournament, folder.path);
  for (auto _ : state) {
    if (!load_from_challonge(tournament, poll, Logger()).complete) state.SkipWithError("the load gave false");
    write_to_stream(tournament, label_writer, false);  // the pass the pipeline asks for after it
  }
  if (!std::filesystem::exists(tournament.output_folder + "match-255-teams.txt")) {
    state.SkipWithError("the label pass wrote nothing");
  }
  state.counters["matches"] = static_cast<double>(tournament.schedule.size());
  state.counters["games"] = static_cast<double>(tournament.game_history.size());
}
BENCHMARK(BM_ChallongeLoad)->Unit(benchmark::kMillisecond);

// The import's own work, without the label pass that follows it.
void BM_ChallongeLoadWithoutLabels(benchmark::State& state) {
  ChallongeService fake;
  const Json poll = poll_challonge(CODE, "key", fake.service.base_url());
  Tournament tournament;
  tournament.output_folder = "/dev/null/streamlabels/";
  for (auto _ : state) {
    if (!load_from_challonge(tournament, poll, Logger()).complete) state.SkipWithError("the load gave false");
  }
}
BENCHMARK(BM_ChallongeLoadWithoutLabels)->Unit(benchmark::kMillisecond);

// A tournament set up in a fresh data folder, with its own label writer.
struct ImportBed {
  ImportBed() { setup(tournament, folder.path); }
  BenchFolder folder;
  ChallongeService fake;
  Tournament tournament;
  LabelWriter label_writer;
};

void BM_ChallongeLabelPassAlone(benchmark::State& state) {
  ImportBed bed;
  load_from_challonge(bed.tournament, poll_challonge(CODE, "key", bed.fake.service.base_url()), Logger());
  for (auto _ : state) write_to_stream(bed.tournament, bed.label_writer, false);
  state.counters["label_files"] = static_cast<double>(std::distance(
      std::filesystem::directory_iterator(bed.tournament.output_folder), std::filesystem::directory_iterator()));
}
BENCHMARK(BM_ChallongeLabelPassAlone)->Unit(benchmark::kMillisecond);

void BM_ChallongePollAndLoad(benchmark::State& state) {
  ImportBed bed;
  for (auto _ : state) {
    if (!load_from_challonge(bed.tournament, poll_challonge(CODE, "key", bed.fake.service.base_url()), Logger())
             .complete) {
      state.SkipWithError("the load gave false");
    }
    write_to_stream(bed.tournament, bed.label_writer, false);
  }
}
BENCHMARK(BM_ChallongePollAndLoad)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
