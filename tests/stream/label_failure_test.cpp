#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/platform_files.h"
#include "label_folder_fixture.h"
#include "stream/label_writer.h"

namespace {

// Searching backwards from position 0 can match only at the very start, so this is a prefix test
// that does not scan the rest of the record.
bool is_error_record(const std::string& record) { return record.rfind("zentrel_main - ERROR - ", 0) == 0; }

class LabelFailureTest : public LabelFolderTest {
 protected:
  void SetUp() override {
    LabelFolderTest::SetUp();
    add_match(add_team("Alpha", "ALP"), add_team("Bravo", "BRV"));
  }

  // Runs a pass that must fail; checks it logged exactly one ERROR record naming
  // `file` and `reason`, and returned the same text.
  void expect_failed_pass(const std::string& file, const std::string& reason) {
    const LabelPassResult result = label_writer.run_pass(tournament, [] { return false; });
    EXPECT_FALSE(result.ok());
    // Reads the log from its beginning, so the count below holds only if nothing was logged
    // earlier in the test.
    const auto records = log_records();
    // The assertion leaves this helper when the count is wrong, which keeps records[0] from being
    // read out of an empty vector; the calling test still goes on.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(is_error_record(records[0])) << records[0];
    EXPECT_EQ(records[0], "zentrel_main - ERROR - " + result.failure);
    EXPECT_NE(records[0].find(file), std::string::npos) << records[0];
    EXPECT_NE(records[0].find(reason), std::string::npos) << records[0];
  }
};

TEST_F(LabelFailureTest, LabelFolderThatCannotBeCreatedFailsCleanly) {
  struct Case {
    std::string description;
    std::string blocker;  // a regular file where a folder is needed
    std::string folder;
  };
  const std::vector<Case> cases = {
      {"folder is a file", "streamlabels", "streamlabels/"},
      {"parent is a file", "parent", "parent/streamlabels/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    // A fresh log for each case keeps the count at one record; in a shared log the second case
    // would find two. The description doubles as the file name.
    log_file.open(root_ + c.description + ".log");
    write_source(c.blocker, "not a folder");
    tournament.output_folder = root_ + c.folder;

    EXPECT_NO_THROW(write_to_stream(tournament, label_writer));

    std::ifstream log(root_ + c.description + ".log");
    std::vector<std::string> records;
    for (std::string line; std::getline(log, line);) records.push_back(line);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(is_error_record(records[0])) << records[0];
    // The record names the folder without its trailing slash: "parent/streamlabels/" is looked for
    // as "parent/streamlabels: ", even where the blocking file is the parent.
    const std::string folder = root_ + c.folder.substr(0, c.folder.size() - 1);
    EXPECT_NE(records[0].find(folder + ": "), std::string::npos) << records[0];
    std::filesystem::remove(root_ + c.blocker);
  }
}

TEST_F(LabelFailureTest, FailedWriteEndsThePassAndLeavesNoTemporaryFile) {
  // A folder standing where a label file goes: its rename fails even for root.
  std::filesystem::create_directories(label_path("match-1-scores.txt"));

  expect_failed_pass("streamlabels/match-1-scores.txt", "cannot replace");

  EXPECT_EQ(label("match-1-teams.txt"), "Alpha\nBravo\n");            // before the failure
  EXPECT_EQ(label("match-1-tricodes-horizontal.txt"), "ALP vs BRV\n");  // likewise
  EXPECT_FALSE(has_label("match-1-scores-horizontal.txt"));             // after it
  EXPECT_FALSE(has_label("schedule-teams.txt"));
  // New content goes to a dot-named file that is then renamed over the label, so a failed rename
  // would strand that file unless the pass removed it.
  EXPECT_TRUE(temporary_files().empty());
}

TEST_F(LabelFailureTest, NextPassStartsAfresh) {
  std::filesystem::create_directories(label_path("match-1-scores.txt"));
  write_to_stream(tournament, label_writer);
  // The blocking folder is empty, so a plain remove is enough. The same writer is used again,
  // which shows that it carries nothing over from the failed pass.
  std::filesystem::remove(label_path("match-1-scores.txt"));
  record_games({0});

  EXPECT_TRUE(label_writer.run_pass(tournament, [] { return false; }).ok());
  EXPECT_EQ(label("match-1-scores.txt"), "1\n0\n");
  EXPECT_EQ(label("standings-teams-leader.txt"), "Alpha");
}

TEST_F(LabelFailureTest, UnknownTeamEndsThePassAndLeavesTheTournamentUnchanged) {
  Match ghost_match;
  // No team was added under the id "ghost", so looking it up fails when the second match is
  // written.
  ghost_match.teams = {"ghost", PLACEHOLDER_ID};
  tournament.add_match(ghost_match);
  const Json matches_before = tournament.get_match(ghost_match.id).to_dict(true);
  const auto schedule_before = tournament.schedule;

  expect_failed_pass("match-2-teams.txt", "Team not found: ghost");

  EXPECT_EQ(label("match-1-scores-horizontal.txt"), "0 - 0\n");  // the first match was written
  EXPECT_FALSE(has_label("match-2-teams.txt"));
  EXPECT_FALSE(has_label("schedule-teams.txt"));
  EXPECT_EQ(tournament.schedule, schedule_before);
  EXPECT_EQ(tournament.get_match(ghost_match.id).to_dict(true), matches_before);
  EXPECT_EQ(tournament.current_match, 0);
}

TEST_F(LabelFailureTest, StandingsThatCannotBeComputedEndThePassAfterTheMatchFiles) {
  // A decided match against the open slot has no standing to give points to.
  Match open_slot;
  open_slot.teams = {tournament.get_match(tournament.schedule[0]).teams[0], PLACEHOLDER_ID};
  tournament.add_match(open_slot);
  // The first game decides Alpha against Bravo, the second Alpha against the open slot. With both
  // matches done, the last-match label shows the one before the final entry, Alpha vs Bravo.
  record_games({0, 0});

  expect_failed_pass("standings-complete.txt", PLACEHOLDER_ID);
  EXPECT_EQ(label("last-match-teams.txt"), "Alpha vs Bravo\n");
  EXPECT_FALSE(has_label("standings-complete.txt"));
}

TEST_F(LabelFailureTest, CurrentMatchOutsideTheScheduleFailsAtTheCurrentLabel) {
  struct Case {
    long long current_match;  // as a hand-edited tournament file may hold it
    std::string reason;
  };
  // Past the end of the schedule the label uses the entry before current_match. With one match, 3
  // leads to entry 2, which is missing, while 1 would lead to entry 0. A negative value is looked
  // up as it stands.
  const std::vector<Case> cases = {
      {3, "Schedule error: Schedule entry 2 does not exist."},
      {-1, "Schedule error: Schedule entry -1 does not exist."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current_match);
    log_file.open(root_ + std::to_string(c.current_match) + ".log");
    tournament.current_match = c.current_match;
    const LabelPassResult result = label_writer.run_pass(tournament, [] { return false; });
    EXPECT_NE(result.failure.find("current-match-teams.txt: " + c.reason), std::string::npos) << result.failure;
    // The folder starts empty in the first case, so this file shows that the schedule labels are
    // written even though the current match cannot be found.
    EXPECT_EQ(label("schedule-teams.txt"), "Alpha\nBravo\n");
  }
}

TEST_F(LabelFailureTest, MatchWithOneTeamFailsAtItsMissingSide) {
  Match lonely;
  lonely.teams = {tournament.get_match(tournament.schedule[0]).teams[0]};
  tournament.add_match(lonely);
  record_games({0});  // the lonely match is now the current one

  // Without a swap, blue is the first team and red the second, so a match with one team has a blue
  // side but no red one.
  expect_failed_pass("current-match-red-tricode.txt", "no team on the red side");
  // The current match's files come first: written up to the missing side.
  EXPECT_EQ(label("current-match-teams.txt"), "Alpha\n");
  EXPECT_EQ(label("current-match-scores-horizontal.txt"), "0 - 0");
  EXPECT_EQ(label("current-match-blue-tricode.txt"), "ALP\n");
  EXPECT_FALSE(has_label("match-2-teams.txt"));
  EXPECT_FALSE(has_label("match-2-team2-icon.png"));
}

TEST_F(LabelFailureTest, MatchWithoutTeamsSkipsItsLabel) {
  Match empty;
  empty.teams = {};
  tournament.add_match(empty);
  record_games({0});  // the empty match is now the current one, the first the last

  EXPECT_TRUE(label_writer.run_pass(tournament, [] { return false; }).ok());
  // label() fails the test on a missing file, so this expects a file that exists and is empty,
  // unlike the current-match files below, which are not created.
  EXPECT_EQ(label("match-2-teams.txt"), "");
  EXPECT_EQ(label("match-2-teams-horizontal.txt"), "");
  EXPECT_EQ(label("schedule-full-name.txt"), "Alpha vs Bravo (1 - 0)\n0 - 0)\n");
  EXPECT_FALSE(has_label("current-match-teams.txt"));
  EXPECT_FALSE(has_label("current-match-team1-icon.png"));
  EXPECT_EQ(label("last-match-teams.txt"), "Alpha vs Bravo\n");
}

TEST_F(LabelFailureTest, TemporaryFileLeftByAKilledPassIsReplaced) {
  std::filesystem::create_directories(label_path(".tmp"));
  std::ofstream(label_path(".tmp/match-1-teams.txt")) << "half written";

  write_to_stream(tournament, label_writer);
  EXPECT_EQ(label("match-1-teams.txt"), "Alpha\nBravo\n");
  EXPECT_TRUE(temporary_files().empty());
}

TEST_F(LabelFailureTest, EveryFileIsReplacedNotRewrittenInPlace) {
  write_to_stream(tournament, label_writer);
  // A reader that opened the files before the pass keeps reading the old content
  // whole; an in-place rewrite would truncate it under the reader. (On Windows a
  // reader that shares deletion, as these do, lets the file be replaced.)
  const int text_reader = open_for_reading(label_path("match-1-scores.txt"));
  const int image_reader = open_for_reading(label_path("match-1-team1-icon.png"));
  ASSERT_GE(text_reader, 0);
  ASSERT_GE(image_reader, 0);
  record_games({0});
  write_source("blank.png", "a different blank");

  write_to_stream(tournament, label_writer);

  auto read_all = [](int fd) {
    std::string bytes(256, '\0');
    const std::ptrdiff_t got = read_at(fd, bytes.data(), bytes.size(), 0);
    ::close(fd);
    return bytes.substr(0, got < 0 ? 0 : static_cast<std::size_t>(got));
  };
  EXPECT_EQ(read_all(text_reader), "0\n0\n");
  EXPECT_EQ(read_all(image_reader), blank_bytes);
  EXPECT_EQ(label("match-1-scores.txt"), "1\n0\n");
  EXPECT_EQ(label("match-1-team1-icon.png"), "a different blank");
}

}  // namespace
