/*
 * Checks how a tournament's unsaved state outlives the run that made it. During a run, changes and
 * replacements are recorded with the writer, which keeps latest.json current and sets a copy aside
 * when unsaved changes would be lost to a replacement or a clean end. A marker on disk tells the
 * next start whether the last run was cut short, and a reopen note names the copy to open after a
 * clean end. The start step then picks latest.json, the noted copy or neither, and must leave the
 * configured file as it was.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/commands/control_state.h"
#include "base/file_io.h"
#include "app/persistence/recovery_files.h"
#include "app/persistence/recovery_start.h"
#include "app/persistence/recovery_writer.h"
#include "app/commands/change_pipeline.h"
#include "app/persistence/config.h"
#include "app/commands/tournament_service.h"
#include "app/persistence/tournament_file.h"
#include "support/test_helpers.h"
#include "engine/tournament.h"

namespace {

using namespace std::chrono_literals;

// Alpha-Bravo best-of-3 in a data folder of its own; saved (with results) as
// tournament.json.
class RecoveryTest : public ::testing::Test {
 protected:
  // add_team() gets teams without an id and returns the one it assigned, which the match needs.
  // The save comes last, so every test starts with a file that holds exactly the tournament in
  // memory.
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
  // Reads the folder anew at each call, so a test must wait for the writer first. latest.json and
  // names without the .json ending are left out, which leaves the copies set aside.
  std::vector<std::string> kept_copies() const {
    std::vector<std::string> kept;
    for (const QString& name : QDir(QString::fromStdString(recovery().folder)).entryList(QDir::Files)) {
      if (name != "latest.json" && name.endsWith(".json")) kept.push_back(name.toStdString());
    }
    return kept;
  }

  TempFolder data;
  Tournament tournament;
};

// Each state of the burst is done once a write holding it (or a newer one) is in
// place: the last one's completion alone says the file is current.
TEST_F(RecoveryTest, TheWriterKeepsTheNewestStateOfABurst) {
  RecoveryWriter writer(data.path(), Logger());
  std::vector<CommandCompletion> written;
  for (int game = 0; game < 40; ++game) {
    tournament.game_complete(game % 2);
    auto [completion, hold] = CommandCompletion::pending();
    writer.record(tournament, file(), false, std::move(hold));
    written.push_back(completion);
  }
  ASSERT_TRUE(written.back().wait_for(std::chrono::seconds(10)));
  // Only the last completion was waited for, yet the file must already hold the final state and
  // every earlier completion must be done: a newer state on disk covers the older ones.
  EXPECT_EQ(read_text(recovery().latest), state_text());
  for (const CommandCompletion& completion : written) EXPECT_TRUE(completion.done());
  writer.wait_until_written();  // a run counts once it has ended, a little after its completion
  // How many of the 40 records share a write depends on timing, so only the bounds are fixed: at
  // least one write, at most one per record.
  EXPECT_GE(writer.writes(), 1);
  EXPECT_LE(writer.writes(), 40);
  EXPECT_EQ(read_text(file()).find("game_history\": [{"), std::string::npos) << "the tournament file is never touched";
}

// A replaced tournament is kept only when its file does not hold its state.
TEST_F(RecoveryTest, AReplacedTournamentIsKeptOnlyWithUnsavedChanges) {
  const auto fixed_time = [] { return std::chrono::system_clock::time_point(1700000000s); };
  RecoveryWriter writer(data.path(), Logger(), fixed_time);
  // The last argument is true for a tournament that takes the place of the one before and false
  // for a change to the same one.
  writer.record(tournament, file(), true);  // the run's first load
  Tournament other;
  save_to(other, data.file("other.json"), true);
  writer.record(other, data.file("other.json"), true);  // replaced while saved: nothing kept
  writer.wait_until_written();
  EXPECT_TRUE(kept_copies().empty());

  // Back to the first tournament while the other one is saved, so this replacement keeps nothing
  // either, and the single copy expected below can come only from the next one.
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
  // The clock moves on one second per call, so successive copies get different times. The counter
  // is declared before the writer because the clock refers to it as long as the writer lives.
  int second = 0;
  const auto ticking = [&second] { return std::chrono::system_clock::time_point(1700000000s + std::chrono::seconds(++second)); };
  RecoveryWriter writer(data.path(), Logger(), ticking);
  Tournament empty;
  // Each round records a tournament with games its file lacks and then replaces it, which calls
  // for a copy. With five rounds more than the limit, older copies have to go for the count to
  // match.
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
  // second is still in scope when third is made: what counts is the marker left on disk, not
  // whether the object was destroyed.
  RunMarker third(recovery(), Logger());  // the second never ended cleanly
  EXPECT_TRUE(third.last_run_cut_short());
}

struct StartCase {
  const char* name;
  bool cut_short;
  enum class Latest { none, saved_state, with_game, unreadable } latest;
  bool configured;  // "openfile" names tournament.json
  StartRecovery::Outcome outcome;
};

// GoogleTest finds this overload by argument-dependent lookup and shows a failing case by its name
// instead of its raw bytes.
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
  // loaded begins with the configured file's state; if nothing is recovered, it must come out
  // unchanged.
  Tournament loaded = tournament;
  const StartRecovery result = recover_last_run(loaded, recovery(), start.cut_short,
                                                start.configured ? std::optional(file()) : std::nullopt, Logger());
  EXPECT_EQ(result.outcome, start.outcome);
  // Recovered alone does not mean a game came back: with no configured file, a latest.json equal
  // to tournament is recovered too, and the result then equals tournament.
  const bool game_back = start.outcome == StartRecovery::Outcome::recovered && start.latest == StartCase::Latest::with_game;
  const Tournament& expected = game_back ? played : tournament;
  EXPECT_EQ(tournament_file_text(loaded, true), tournament_file_text(expected, true));
  EXPECT_EQ(read_text(file()), file_before) << "the configured file is left as it was";
  if (start.outcome == StartRecovery::Outcome::unreadable) EXPECT_FALSE(result.reason.empty());
}

using Outcome = StartRecovery::Outcome;
using Latest = StartCase::Latest;
// The outcome is recovered only when the run was cut short and latest.json differs from the
// configured file or there is no such file to compare. So with_game after a clean end gives none,
// and saved_state gives none with a file but recovered without one. Case names become part of the
// test names, which may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecoveryAtStartTest,
    ::testing::Values(StartCase{"clean_end", false, Latest::with_game, true, Outcome::none},
                      StartCase{"no_recovery_file", true, Latest::none, true, Outcome::none},
                      StartCase{"same_as_the_file", true, Latest::saved_state, true, Outcome::none},
                      StartCase{"unsaved_game", true, Latest::with_game, true, Outcome::recovered},
                      StartCase{"no_configured_file", true, Latest::saved_state, false, Outcome::recovered},
                      StartCase{"unreadable", true, Latest::unreadable, true, Outcome::unreadable}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// Teams and a match added by hand and a game played, none of it saved: a clean
// end keeps it, and the next start opens it in place of the configured file.
TEST_F(RecoveryTest, ACleanEndKeepsUnsavedChangesForTheNextStart) {
  const std::string file_before = read_text(file());
  const auto fixed_time = [] { return std::chrono::system_clock::time_point(1700000000s); };
  std::optional<std::string> kept;
  {
    RunMarker run(recovery(), Logger());
    RecoveryWriter writer(data.path(), Logger(), fixed_time);
    writer.record(tournament, file(), true);  // the run's first load
    const std::string charlie = tournament.add_team(Team{"", "Charlie", "CHA", 0, "", ""});
    const std::string delta = tournament.add_team(Team{"", "Delta", "DEL", 0, "", ""});
    Match match;
    match.teams = {charlie, delta};
    tournament.add_match(match);
    tournament.game_complete(0);
    writer.record(tournament, file(), false);
    // The copy has to exist before the run is ended, since end_cleanly() is given its path to
    // leave for the next start.
    kept = writer.keep_unsaved_changes();
    run.end_cleanly(kept);
  }
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept_copies(), std::vector<std::string>{std::filesystem::path(*kept).filename().string()});
  EXPECT_NE(kept->find("-tournament.json"), std::string::npos) << *kept;
  EXPECT_EQ(read_text(*kept), state_text());
  EXPECT_FALSE(path_exists(recovery().marker));
  EXPECT_EQ(read_text(file()), file_before);

  RunMarker next(recovery(), Logger());
  EXPECT_FALSE(next.last_run_cut_short());
  // Starts empty, so the teams and the game expected below can come only from the kept copy, not
  // from the configured file passed along.
  Tournament loaded;
  const StartRecovery start = recover_last_run(loaded, recovery(), false, file(), Logger());
  EXPECT_EQ(start.outcome, StartRecovery::Outcome::reopened);
  EXPECT_EQ(start.kept_copy, *kept);
  EXPECT_EQ(tournament_file_text(loaded, true), state_text());
  EXPECT_EQ(read_text(file()), file_before) << "the configured file is left as it was";
  EXPECT_FALSE(path_exists(recovery().reopen)) << "the note is used once";
  Tournament later;
  EXPECT_EQ(recover_last_run(later, recovery(), false, file(), Logger()).outcome, StartRecovery::Outcome::none);
}

TEST_F(RecoveryTest, ACleanEndWithNothingUnsavedKeepsNothing) {
  RecoveryWriter idle(data.path(), Logger());
  EXPECT_EQ(idle.keep_unsaved_changes(), std::nullopt) << "nothing was ever recorded";

  RunMarker run(recovery(), Logger());
  RecoveryWriter writer(data.path(), Logger());
  writer.record(tournament, file(), true);
  const std::optional<std::string> kept = writer.keep_unsaved_changes();
  EXPECT_EQ(kept, std::nullopt);
  // Ending with no copy still removes the marker but leaves no note.
  run.end_cleanly(kept);
  EXPECT_TRUE(kept_copies().empty());
  EXPECT_FALSE(path_exists(recovery().reopen));
  EXPECT_FALSE(path_exists(recovery().marker));
}

struct ReopenCase {
  const char* name;
  bool cut_short;  // a later run was cut short after the note was written
  // What the noted copy holds: a game the configured file lacks, the same state as that file,
  // nothing because it is gone, or a good file outside the recovery folder.
  enum class Note { kept_game, kept_saved, copy_gone, path_outside } note;
  StartRecovery::Outcome outcome;
};

void PrintTo(const ReopenCase& start, std::ostream* out) { *out << start.name; }

class ReopenAtStartTest : public RecoveryTest, public ::testing::WithParamInterface<ReopenCase> {};

TEST_P(ReopenAtStartTest, OpensTheNamedKeptCopyOnceAndOnlyFromTheRecoveryFolder) {
  const ReopenCase& start = GetParam();
  const std::string file_before = read_text(file());
  Tournament played = tournament;
  played.game_complete(0);
  // Three states one game apart, with none, one and two games, so the final text shows which file
  // was loaded.
  Tournament played_more = played;
  played_more.game_complete(0);
  make_folder(recovery().folder);
  const std::string copy = recovery().folder + "/20231114-221320-tournament.json";
  std::string note = "20231114-221320-tournament.json";
  // path_outside writes a loadable tournament, so its refusal comes from where the note points and
  // not from the contents.
  switch (start.note) {
    case ReopenCase::Note::kept_game: save_to(played, copy, true); break;
    case ReopenCase::Note::kept_saved: save_to(tournament, copy, true); break;
    case ReopenCase::Note::copy_gone: break;
    case ReopenCase::Note::path_outside:
      save_to(played, data.file("elsewhere.json"), true);
      note = "../elsewhere.json";
      break;
  }
  write_text(recovery().reopen, note);
  if (start.cut_short) save_to(played_more, recovery().latest, true);

  Tournament loaded = tournament;
  const StartRecovery result = recover_last_run(loaded, recovery(), start.cut_short, file(), Logger());
  EXPECT_EQ(result.outcome, start.outcome);
  const Tournament& expected = start.outcome == StartRecovery::Outcome::reopened    ? played
                               : start.outcome == StartRecovery::Outcome::recovered ? played_more
                                                                                    : tournament;
  EXPECT_EQ(tournament_file_text(loaded, true), tournament_file_text(expected, true));
  EXPECT_FALSE(path_exists(recovery().reopen));
  EXPECT_EQ(read_text(file()), file_before);
}

// A copy equal to the configured file reports none, since opening it would change nothing; a
// missing copy and a path outside both report unreadable.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReopenAtStartTest,
    ::testing::Values(ReopenCase{"unsaved_changes", false, ReopenCase::Note::kept_game, Outcome::reopened},
                      ReopenCase{"same_as_the_file", false, ReopenCase::Note::kept_saved, Outcome::none},
                      ReopenCase{"copy_gone", false, ReopenCase::Note::copy_gone, Outcome::unreadable},
                      ReopenCase{"path_outside", false, ReopenCase::Note::path_outside, Outcome::unreadable},
                      ReopenCase{"cut_short_since", true, ReopenCase::Note::kept_game, Outcome::recovered}),
    [](const ::testing::TestParamInfo<ReopenCase>& info) { return std::string(info.param.name); });

// The program reads a shipped icon named relative to its data folder in full and
// writes it so: a file written elsewhere must not count as unsaved changes.
TEST_F(RecoveryTest, AShippedIconNamedRelativeToTheDataFolderIsTheSameIcon) {
  tournament.placeholder_team.logo_small = "static/tbd-team-icon.png";
  save_to(tournament, file(), true);
  tournament.placeholder_team.logo_small = data.file("static/tbd-team-icon.png");
  save_to(tournament, data.file("in-full.json"), true);
  // The third argument is the folder a relative icon name is taken from. With the data folder,
  // static/tbd-team-icon.png becomes the full name in the other file; with /elsewhere it becomes
  // another path, and the two tournaments differ.
  EXPECT_TRUE(same_tournament(file(), data.file("in-full.json"), data.path()));
  EXPECT_FALSE(same_tournament(file(), data.file("in-full.json"), "/elsewhere"));
  tournament.placeholder_team.logo_small = data.file("static/another-icon.png");
  save_to(tournament, data.file("other-icon.json"), true);
  EXPECT_FALSE(same_tournament(file(), data.file("other-icon.json"), data.path()));
}

TEST_F(RecoveryTest, ThePipelineRecordsChangesAndTheGenerationAdvancesOnReplacement) {
  ControlState control;
  Config config = config_from_json(data.path(), Json{{"openfile", file()}});
  RecoveryWriter writer(data.path(), Logger());
  ChangePipeline pipeline(tournament, control, config, nullptr, &writer);
  TournamentService service(tournament, control, config, pipeline);
  // loaded() counts as the first replacement and takes the generation to 1; a win leaves it there.
  service.loaded();
  EXPECT_EQ(service.generation(), 1u);
  service.win(0);
  EXPECT_EQ(service.generation(), 1u) << "a game is no replacement";
  writer.wait_until_written();
  EXPECT_EQ(read_text(recovery().latest), state_text());
  // Read only after the wait, so the write for the win is already counted and any rise below would
  // come from the two calls that follow.
  const int writes = writer.writes();
  service.swap_sides();
  service.refresh_labels();
  writer.wait_until_written();
  EXPECT_EQ(writer.writes(), writes) << "the side swap and label writes are not in the tournament file";
}

}  // namespace
