/*
 * Tests how a tournament's results survive a run that did not end cleanly. During a run,
 * RecoveryWriter puts recorded states in the recovery folder and keeps copies of some replaced
 * ones, while RunMarker leaves a marker that a clean end removes. At the next start,
 * recover_last_run uses the cut-short flag, the recovery file and the configured file to choose
 * what to load. Writes may still be pending when record returns, so the tests call
 * wait_until_written before they look at the folder.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/control_state.h"
#include "base/file_io.h"
#include "app/recovery_files.h"
#include "app/recovery_start.h"
#include "app/recovery_writer.h"
#include "app/change_pipeline.h"
#include "app/config.h"
#include "app/request_registry.h"
#include "app/tournament_service.h"
#include "app/tournament_file.h"
#include "app_test_support.h"
#include "engine/tournament.h"

namespace {

using namespace std::chrono_literals;

// Alpha-Bravo best-of-3 in a data folder of its own; saved (with results) as
// tournament.json.
class RecoveryTest : public ::testing::Test {
 protected:
  // The file is saved before any game is played, so a game completed later in a test is an unsaved
  // change.
  void SetUp() override {
    const std::string alpha = tournament.add_team(Team{"", "Alpha", "ALP", 0, "", ""});
    const std::string bravo = tournament.add_team(Team{"", "Bravo", "BRV", 0, "", ""});
    Match match;
    match.teams = {alpha, bravo};
    match.best_of = 3;
    tournament.add_match(match);
    save_to(tournament, file(), true);
  }

  std::string file() const { return data.file("tournament.json"); }
  RecoveryFolder recovery() const { return RecoveryFolder::in(data.path()); }
  std::string state_text() const { return tournament_file_text(tournament, true); }
  // A file in the recovery folder counts as a kept copy unless it is latest.json or running, so
  // another fixed name there would have to be excluded here too.
  std::vector<std::string> kept_copies() const {
    std::vector<std::string> kept;
    for (const QString& name : QDir(QString::fromStdString(recovery().folder)).entryList(QDir::Files)) {
      if (name != "latest.json" && name != "running") kept.push_back(name.toStdString());
    }
    return kept;
  }

  TempFolder data;
  Tournament tournament;
};

TEST_F(RecoveryTest, TheWriterKeepsTheNewestStateOfABurst) {
  RecoveryWriter writer(data.path(), Logger());
  for (int game = 0; game < 40; ++game) {
    tournament.game_complete(game % 2);
    writer.record(tournament, file(), false);
  }
  writer.wait_until_written();
  EXPECT_EQ(read_text(recovery().latest), state_text());
  // States may come in faster than they are written and be merged, so the count depends on timing:
  // 1 if all 40 are merged, 40 if none is.
  EXPECT_GE(writer.writes(), 1);
  EXPECT_LE(writer.writes(), 40);
  EXPECT_EQ(read_text(file()).find("game_history\": [{"), std::string::npos) << "the tournament file is never touched";
}

// A replaced tournament is kept only when its file does not hold its state.
TEST_F(RecoveryTest, AReplacedTournamentIsKeptOnlyWithUnsavedChanges) {
  const auto fixed_time = [] { return std::chrono::system_clock::time_point(1700000000s); };
  RecoveryWriter writer(data.path(), Logger(), fixed_time);
  writer.record(tournament, file(), true);  // the run's first load
  Tournament other;
  save_to(other, data.file("other.json"), true);
  writer.record(other, data.file("other.json"), true);  // replaced while saved: nothing kept
  writer.wait_until_written();
  EXPECT_TRUE(kept_copies().empty());

  // This load replaces other, whose file holds its state, so it adds no copy; the one copy counted
  // below comes from the last record.
  writer.record(tournament, file(), true);
  tournament.game_complete(0);
  const std::string unsaved = state_text();
  writer.record(tournament, file(), false);
  writer.record(other, data.file("other.json"), true);  // replaced with a game not saved
  writer.wait_until_written();
  const std::vector<std::string> kept = kept_copies();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_NE(kept[0].find("-tournament.json"), std::string::npos) << kept[0];
  EXPECT_EQ(read_text(recovery().folder + "/" + kept[0]), unsaved);
  EXPECT_EQ(read_text(recovery().latest), tournament_file_text(other, true));
}

TEST_F(RecoveryTest, OnlyTheNewestKeptCopiesStay) {
  int second = 0;
  // Each reading moves the clock on by one second. The counter is declared before the writer, so
  // it outlives the writer that reads it.
  const auto ticking = [&second] { return std::chrono::system_clock::time_point(1700000000s + std::chrono::seconds(++second)); };
  RecoveryWriter writer(data.path(), Logger(), ticking);
  Tournament empty;
  // Each round records a state with games its file lacks and then replaces it, which calls for a
  // copy; five rounds more than the limit force some out.
  for (int replacement = 0; replacement < RecoveryFolder::kKeptCopies + 5; ++replacement) {
    tournament.game_complete(0);
    writer.record(tournament, file(), true);
    writer.record(empty, "", true);
  }
  writer.wait_until_written();
  EXPECT_EQ(static_cast<int>(kept_copies().size()), RecoveryFolder::kKeptCopies);
}

TEST_F(RecoveryTest, TheRunMarkerTellsARunCutShort) {
  {
    RunMarker first(recovery(), Logger());
    EXPECT_FALSE(first.last_run_cut_short());
    EXPECT_TRUE(path_exists(recovery().marker));
    first.end_cleanly();
    EXPECT_FALSE(path_exists(recovery().marker));
  }
  RunMarker second(recovery(), Logger());
  EXPECT_FALSE(second.last_run_cut_short());
  RunMarker third(recovery(), Logger());  // the second never ended cleanly
  EXPECT_TRUE(third.last_run_cut_short());
}

// One start: what the last run left behind and what recover_last_run must report. Here with_game
// has one game more than tournament.json, saved_state is the same state, and unreadable is JSON
// cut off partway.
struct StartCase {
  const char* name;
  bool cut_short;
  enum class Latest { none, saved_state, with_game, unreadable } latest;
  bool configured;  // "openfile" names tournament.json
  StartRecovery::Outcome outcome;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in StartCase's namespace;
// without it a failing case would print as raw bytes.
void PrintTo(const StartCase& start, std::ostream* out) { *out << start.name; }

class RecoveryAtStartTest : public RecoveryTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(RecoveryAtStartTest, LoadsTheRecoveryFileOnlyAfterARunCutShortWithOtherResults) {
  const StartCase& start = GetParam();
  const std::string file_before = read_text(file());
  Tournament played = tournament;
  played.game_complete(1);
  make_folder(recovery().folder);
  switch (start.latest) {
    case StartCase::Latest::none: break;
    case StartCase::Latest::saved_state: save_to(tournament, recovery().latest, true); break;
    case StartCase::Latest::with_game: save_to(played, recovery().latest, true); break;
    case StartCase::Latest::unreadable: write_text(recovery().latest, "{\"teams\": [tru"); break;
  }
  Tournament loaded = tournament;
  const StartRecovery result = recover_last_run(loaded, recovery(), start.cut_short,
                                                start.configured ? std::optional(file()) : std::nullopt, Logger());
  EXPECT_EQ(result.outcome, start.outcome);
  // Recovering saved_state, as no_configured_file does, gives the same text as the saved
  // tournament, so played is expected only when the recovered file has the extra game.
  const bool game_back = start.outcome == StartRecovery::Outcome::recovered && start.latest == StartCase::Latest::with_game;
  const Tournament& expected = game_back ? played : tournament;
  EXPECT_EQ(tournament_file_text(loaded, true), tournament_file_text(expected, true));
  EXPECT_EQ(read_text(file()), file_before) << "the configured file is left as it was";
  if (start.outcome == StartRecovery::Outcome::unreadable) EXPECT_FALSE(result.reason.empty());
}

using Outcome = StartRecovery::Outcome;
using Latest = StartCase::Latest;
// The cases same_as_the_file and no_configured_file differ only in the configured file: with a
// matching one there is nothing to recover, without one the same state is recovered. The names
// become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecoveryAtStartTest,
    ::testing::Values(StartCase{"clean_end", false, Latest::with_game, true, Outcome::none},
                      StartCase{"no_recovery_file", true, Latest::none, true, Outcome::none},
                      StartCase{"same_as_the_file", true, Latest::saved_state, true, Outcome::none},
                      StartCase{"unsaved_game", true, Latest::with_game, true, Outcome::recovered},
                      StartCase{"no_configured_file", true, Latest::saved_state, false, Outcome::recovered},
                      StartCase{"unreadable", true, Latest::unreadable, true, Outcome::unreadable}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

TEST_F(RecoveryTest, ThePipelineRecordsChangesAndTheGenerationAdvancesOnReplacement) {
  ControlState control;
  RequestRegistry registry;
  Config config(data.path(), Json{{"openfile", file()}});
  RecoveryWriter writer(data.path(), Logger());
  ChangePipeline pipeline(tournament, control, registry, config, nullptr, &writer);
  TournamentService service(tournament, control, config, pipeline);
  service.loaded();
  EXPECT_EQ(service.generation(), 1u);
  service.win(0);
  EXPECT_EQ(service.generation(), 1u) << "a game is no replacement";
  writer.wait_until_written();
  // The test never calls record itself, so this text reached the writer through the service and
  // pipeline.
  EXPECT_EQ(read_text(recovery().latest), state_text());
  // The count is taken once the pending writes are done, so an extra write caused by the calls
  // below would show as a difference.
  const int writes = writer.writes();
  service.swap_sides();
  service.refresh_labels();
  writer.wait_until_written();
  EXPECT_EQ(writer.writes(), writes) << "the side swap and label writes are not in the tournament file";
}

}  // namespace
