/*
 * Checks what a label pass puts in the folder: which files, with what text or image, and which of
 * them come first. Most tests set up teams, matches and games, run write_to_stream and compare the
 * folder with a golden folder, with a snapshot taken before, or with literal text. Tests with an
 * emptied or shortened schedule show that older files stay where they are. The last ones call
 * write_labels directly with its stop flag, file report and callback, to check that the current
 * and last match are written ahead of the rest.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "label_folder_fixture.h"
#include "stream/label_pass.h"

namespace {

// The macro must expand to a string literal, because it is joined to the next literal at compile
// time. The closing slash lets names be appended directly.
const std::string golden_dir = ZENTREL_SOURCE_DIR "/tests/stream/golden/";

// Alpha (ALP) against Bravo (BRV), standing 2 to 1, then Charlie (CHA) against the
// placeholder, not started. Alpha has its own icon and a .mov hero, the
// placeholder its own icon; every other image is the blank one.
class WorkedExampleTest : public LabelFolderTest {
 protected:
  void SetUp() override {
    // Must run first: it sets a blank image of its own, which the lines below replace with the
    // golden one.
    LabelFolderTest::SetUp();
    const std::string sources = golden_dir + "worked-example-sources/";
    tournament.blank_image = sources + "blank.png";
    tournament.placeholder_team.logo_small = sources + "tbd-icon.png";
    const std::string alpha = add_team("Alpha", "ALP", sources + "alpha-icon.png", sources + "alpha-hero.mov");
    const std::string bravo = add_team("Bravo", "BRV");
    const std::string charlie = add_team("Charlie", "CHA");
    add_match(alpha, bravo, 3);
    add_match(charlie, PLACEHOLDER_ID, 3);
    // Sides 0, 1, 0 end the best of three at 2 - 1, so Charlie against the placeholder becomes the
    // current match.
    record_games({0, 1, 0});
  }
};

TEST_F(WorkedExampleTest, FolderMatchesGoldenFolderByteForByte) {
  write_to_stream(tournament, label_writer);

  const auto expected = read_folder(golden_dir + "worked-example");
  const auto written = label_folder();
  // read_folder returns an empty map for a folder that does not exist, so a wrong golden path is
  // reported here, not as a long list of unexpected files.
  ASSERT_FALSE(expected.empty());
  for (const auto& [name, bytes] : expected) {
    const auto found = written.find(name);
    // Stops the test before found is dereferenced at the end of the map.
    ASSERT_NE(found, written.end()) << "not written: " << name;
    EXPECT_EQ(found->second, bytes) << "content of " << name;
  }
  // The loop above finds files that are missing or differ; this one finds files the golden folder
  // does not have.
  for (const auto& [name, bytes] : written) EXPECT_TRUE(expected.count(name)) << "unexpected file: " << name;
  EXPECT_TRUE(log_records().empty());
}

TEST_F(WorkedExampleTest, SecondPassRewritesEveryFileTheSame) {
  write_to_stream(tournament, label_writer);
  const auto first = label_folder();
  write_to_stream(tournament, label_writer);
  EXPECT_EQ(label_folder(), first);
}

// Three best-of-1 matches: A vs B, C vs D, E vs F.
class ThreeMatchTest : public LabelFolderTest {
 protected:
  void SetUp() override {
    LabelFolderTest::SetUp();
    // Each letter is a team name. The tricodes are empty, so tricode labels would show the name
    // instead.
    for (const char* pair : {"AB", "CD", "EF"}) {
      add_match(add_team(std::string(1, pair[0]), ""), add_team(std::string(1, pair[1]), ""));
    }
  }
};

TEST_F(ThreeMatchTest, CurrentAndLastFollowTheMatchInPlay) {
  struct Case {
    int games;  // first-side wins recorded before the pass
    std::string current_teams;
    std::string last_teams;
  };
  // With three games current_match is 3, one past the final entry, so the current label uses entry
  // 2 and the last label entry 1. With no games there is no earlier entry, so both use entry 0.
  const std::vector<Case> cases = {
      {0, "A vs B\n", "A vs B\n"},  // nothing played: both labels show the first match
      {1, "C vs D\n", "A vs B\n"},
      {2, "E vs F\n", "C vs D\n"},
      {3, "E vs F\n", "C vs D\n"},  // every match done: the final one and the one before
  };
  // The cases share one tournament and only add games, so they must stay in ascending order. Each
  // best-of-one game moves current_match by one, which ends the inner loop.
  for (const Case& c : cases) {
    SCOPED_TRACE("games played: " + std::to_string(c.games));
    while (tournament.current_match < c.games) tournament.game_complete(0);
    write_to_stream(tournament, label_writer);
    EXPECT_EQ(label("current-match-teams.txt"), c.current_teams);
    EXPECT_EQ(label("last-match-teams.txt"), c.last_teams);
  }
}

TEST_F(ThreeMatchTest, BeforeTheFirstResultEveryLastFileEqualsItsCurrentFile) {
  write_to_stream(tournament, label_writer);
  const auto files = label_folder();
  int compared = 0;
  for (const auto& [name, bytes] : files) {
    if (name.rfind("last-match-", 0) != 0) continue;
    // Dropping the four letters of "last" turns last-match-teams.txt into current-match-teams.txt.
    const std::string current = "current" + name.substr(4);
    ASSERT_TRUE(files.count(current)) << current;
    EXPECT_EQ(files.at(current), bytes) << name;
    ++compared;
  }
  // Guards the loop against passing because it compared nothing, and fixes the number of files in
  // the last-match group.
  EXPECT_EQ(compared, 15);
}

TEST_F(LabelFolderTest, SingleFinishedMatchFillsBothLabels) {
  add_match(add_team("Alpha", "ALP"), add_team("Bravo", "BRV"));
  record_games({1});
  // The index now equals the schedule's length, so there is no next match and both labels fall
  // back to the only entry.
  ASSERT_EQ(tournament.current_match, 1);
  write_to_stream(tournament, label_writer);
  EXPECT_EQ(label("current-match-scores-horizontal.txt"), "0 - 1");
  EXPECT_EQ(label("last-match-scores-horizontal.txt"), "0 - 1");
  EXPECT_EQ(label("current-match-red-name.txt"), "Bravo\n");
}

TEST_F(LabelFolderTest, SwapMovesOnlyTheSideFiles) {
  const std::string alpha_icon = write_source("alpha.png", "alpha icon");
  const std::string bravo_icon = write_source("bravo.png", "bravo icon");
  // A best of five needs three wins, so 2 - 1 keeps the match in play. As the only match it fills
  // both the current and the last label.
  add_match(add_team("Alpha", "ALP", alpha_icon), add_team("Bravo", "BRV", bravo_icon), 5);
  record_games({0, 1, 0});  // 2 - 1, still in play

  struct Case {
    bool swap;
    std::string blue_name, blue_tricode, blue_score, blue_icon;
    std::string red_name, red_tricode, red_score, red_icon;
  };
  // Swapping trades name, tricode, score and icon between blue and red as a set; mixing them would
  // show a team with the other's score.
  const std::vector<Case> cases = {
      {false, "Alpha\n", "ALP\n", "2\n", "alpha icon", "Bravo\n", "BRV\n", "1\n", "bravo icon"},
      {true, "Bravo\n", "BRV\n", "1\n", "bravo icon", "Alpha\n", "ALP\n", "2\n", "alpha icon"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.swap ? "swapped" : "not swapped");
    write_to_stream(tournament, label_writer, c.swap);
    for (const std::string label_name : {"current", "last"}) {
      const std::string prefix = label_name + "-match-";
      EXPECT_EQ(label(prefix + "blue-name.txt"), c.blue_name);
      EXPECT_EQ(label(prefix + "blue-tricode.txt"), c.blue_tricode);
      EXPECT_EQ(label(prefix + "blue-score.txt"), c.blue_score);
      EXPECT_EQ(label(prefix + "blue-icon.png"), c.blue_icon);
      EXPECT_EQ(label(prefix + "red-name.txt"), c.red_name);
      EXPECT_EQ(label(prefix + "red-tricode.txt"), c.red_tricode);
      EXPECT_EQ(label(prefix + "red-score.txt"), c.red_score);
      EXPECT_EQ(label(prefix + "red-icon.png"), c.red_icon);
      // Match order ignores the sides.
      EXPECT_EQ(label(prefix + "teams.txt"), "Alpha vs Bravo\n");
      EXPECT_EQ(label(prefix + "teams-vertical.txt"), "Alpha\nBravo\n");
      EXPECT_EQ(label(prefix + "tricodes.txt"), "ALP vs BRV\n");
      EXPECT_EQ(label(prefix + "scores.txt"), "2\n1\n");
      EXPECT_EQ(label(prefix + "scores-horizontal.txt"), "2 - 1");
    }
    // The team1 and team2 files follow the order in the match, so the swap leaves them alone,
    // unlike the blue and red ones.
    EXPECT_EQ(label("current-match-team1-icon.png"), "alpha icon");
    EXPECT_EQ(label("current-match-team2-icon.png"), "bravo icon");
    EXPECT_EQ(label("match-1-team1-icon.png"), "alpha icon");
  }
}

// Each field stands in for the other when empty, in the match, schedule and standings files alike,
// so a team with just one of them still gets a label.
TEST_F(LabelFolderTest, EmptyNameShowsTricodeAndEmptyTricodeShowsName) {
  const std::string nameless = add_team("", "NON");
  add_match(nameless, add_team("Tricodeless", ""));
  write_to_stream(tournament, label_writer);
  EXPECT_EQ(label("match-1-teams.txt"), "NON\nTricodeless\n");
  EXPECT_EQ(label("match-1-tricodes-horizontal.txt"), "NON vs Tricodeless\n");
  EXPECT_EQ(label("schedule-full-tricode.txt"), "NON vs Tricodeless (0 - 0)\n");
  EXPECT_EQ(label("standings-teams-names.txt"), "NON\nTricodeless\n");
  EXPECT_EQ(label("standings-teams-tricodes.txt"), "NON\nTricodeless\n");
}

TEST_F(LabelFolderTest, StandingsFilesForASingleTeam) {
  // The fourth field holds the points the team starts with, here 1. The placeholder on the other
  // side gets no line in the standings.
  add_match(tournament.add_team(Team{"", "Alpha", "ALP", 1, "", ""}), PLACEHOLDER_ID);
  write_to_stream(tournament, label_writer);
  EXPECT_EQ(label("standings-complete.txt"), "Alpha: 1\n");
  EXPECT_EQ(label("standings-teams-names.txt"), "Alpha\n");
  EXPECT_EQ(label("standings-teams-tricodes.txt"), "ALP\n");
  EXPECT_EQ(label("standings-teams-points.txt"), "1\n");
  // The leader file has no closing newline, unlike the lists above.
  EXPECT_EQ(label("standings-teams-leader.txt"), "Alpha");
}

TEST_F(LabelFolderTest, StandingsTiesKeepTheStandingsOrder) {
  // Charlie and Bravo both have 3 points and Charlie was added first, so Charlie stays ahead
  // although Bravo comes first by name. Alpha, added between them with 0 points, goes last.
  tournament.add_team(Team{"", "Charlie", "CHA", 3, "", ""});
  const std::string alpha = add_team("Alpha", "ALP");
  tournament.add_team(Team{"", "Bravo", "BRV", 3, "", ""});
  add_match(alpha, PLACEHOLDER_ID);
  write_to_stream(tournament, label_writer);
  EXPECT_EQ(label("standings-complete.txt"), "Charlie: 3\nBravo: 3\nAlpha: 0\n");
  EXPECT_EQ(label("standings-teams-points.txt"), "3\n3\n0\n");
  EXPECT_EQ(label("standings-teams-leader.txt"), "Charlie");
}

TEST_F(LabelFolderTest, EmptyScheduleOnlyCreatesTheFolder) {
  // A team without a match is not enough for any file: the standings files are left out too.
  add_team("Alpha", "ALP");
  // None of these nested folders exists yet, so the pass has to create the whole path.
  tournament.output_folder = root_ + "deep/new/streamlabels/";
  write_to_stream(tournament, label_writer);
  EXPECT_TRUE(std::filesystem::is_directory(tournament.output_folder));
  EXPECT_TRUE(label_folder().empty());
  EXPECT_TRUE(log_records().empty());
}

TEST_F(LabelFolderTest, EmptyScheduleKeepsEveryFileOfTheLastPass) {
  add_match(add_team("Alpha", "ALP"), add_team("Bravo", "BRV"));
  record_games({0});
  write_to_stream(tournament, label_writer);
  const auto before = label_folder();
  ASSERT_EQ(before.at("standings-teams-leader.txt"), "Alpha");

  tournament.clear_matches_and_game_history();
  write_to_stream(tournament, label_writer);
  // The folder still shows the old match and leader after the schedule is cleared, so an empty
  // schedule means the labels are left untouched, not blanked.
  EXPECT_EQ(label_folder(), before);
}

TEST_F(ThreeMatchTest, ShrinkingScheduleKeepsTheFilesOfPositionsThatAreGone) {
  write_to_stream(tournament, label_writer);
  const auto before = label_folder();

  tournament.delete_match(tournament.schedule.at(1));  // C vs D goes; E vs F moves up
  write_to_stream(tournament, label_writer);
  const auto after = label_folder();
  // An equal count means that no file was removed. The match-3 files keep their old text while the
  // other labels describe two matches.
  EXPECT_EQ(after.size(), before.size());
  // Match files are named by position, not by match, so E vs F now takes over the files that C vs
  // D had.
  EXPECT_EQ(after.at("match-2-teams.txt"), "E\nF\n");
  for (const auto& [name, bytes] : before) {
    if (name.rfind("match-3-", 0) == 0) {
      EXPECT_EQ(after.at(name), bytes) << name;
    }
  }
  // The schedule files are built from the matches still there, so they have no lines for the
  // deleted one.
  EXPECT_EQ(after.at("schedule-teams.txt"), "A\nB\nE\nF\n");
}

}  // namespace

namespace {

// A pass behind which a newer state waits writes the current match and stops;
// the pass after it writes everything.
TEST_F(WorkedExampleTest, APassStoppedForANewerStateWritesTheCurrentMatchFirstAndNothingElse) {
  const std::atomic<bool> newer_waiting{true};
  // False means the pass stopped early. The flag is already set when the pass starts, and the
  // current and last match are written all the same, so a steady stream of newer states cannot
  // keep them off the screen.
  EXPECT_FALSE(write_labels(tournament, false, nullptr, &newer_waiting));
  const auto written = label_folder();
  const auto expected = read_folder(golden_dir + "worked-example");
  // Equal to the golden files, so what a stopped pass leaves behind is finished content.
  EXPECT_EQ(written.at("current-match-teams.txt"), expected.at("current-match-teams.txt"));
  EXPECT_EQ(written.at("last-match-scores.txt"), expected.at("last-match-scores.txt"));
  EXPECT_EQ(written.count("match-1-scores.txt"), 0u) << "the rest is left to the next pass";
  EXPECT_EQ(written.count("standings-complete.txt"), 0u);

  const std::atomic<bool> nothing_newer{false};
  // With the flag clear the pass runs to its end and returns true, filling in what the stopped one
  // left out.
  EXPECT_TRUE(write_labels(tournament, false, nullptr, &nothing_newer));
  const auto rewritten = label_folder();
  for (const auto& [name, bytes] : expected) {
    ASSERT_EQ(rewritten.count(name), 1u) << name;
    EXPECT_EQ(rewritten.at(name), bytes) << name;
  }
}

// Whoever puts the current match on air hears of it before the rest is written.
TEST_F(WorkedExampleTest, SaysWhenTheCurrentMatchIsWrittenBeforeWritingTheRest) {
  int calls = 0;
  std::map<std::string, std::string> written_then;
  // Both pointers may be null: no file report is wanted, and without a stop flag the pass runs
  // through.
  EXPECT_TRUE(write_labels(tournament, false, nullptr, nullptr, [&] {
    ++calls;
    // The snapshot is taken inside the callback, so it holds the files that existed at that moment
    // and not those of the finished pass.
    written_then = label_folder();
  }));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(written_then.count("current-match-teams.txt"), 1u);
  EXPECT_EQ(written_then.count("last-match-scores.txt"), 1u);
  EXPECT_EQ(written_then.count("match-1-scores.txt"), 0u);
  EXPECT_EQ(written_then.count("standings-complete.txt"), 0u);
}

// OBS is told about a pass cut short too: it reports every file it replaced
// (all of them the current match's group on a fresh folder), and nothing it left
// for the next pass.
TEST_F(WorkedExampleTest, APassStoppedForANewerStateReportsTheFilesItReplaced) {
  const std::atomic<bool> newer_waiting{true};
  LabelPassFiles files;
  EXPECT_FALSE(write_labels(tournament, false, &files, &newer_waiting));
  std::set<std::string> reported;
  // The report holds full paths and label_folder() plain names, so the folder is stripped before
  // comparing. Sets leave the order out of it.
  for (const std::string& path : files.replaced) reported.insert(std::filesystem::path(path).filename().string());
  std::set<std::string> written;
  for (const auto& [name, bytes] : label_folder()) written.insert(name);
  // Equality works both ways: a file written but not reported fails, and so does one reported but
  // not written. A leftover temporary file would fail too, since label_folder() includes hidden
  // files.
  EXPECT_EQ(reported, written);
  EXPECT_EQ(reported.count("current-match-teams.txt"), 1u);
  EXPECT_EQ(reported.count("match-1-scores.txt"), 0u);
}

}  // namespace
