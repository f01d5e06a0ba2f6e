#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <string>

#include "label_folder_fixture.h"
#include "stream/label_writer.h"

namespace {

// A day long past, whole seconds: no pass of this test can write it by itself.
constexpr time_t long_ago = 946684800;  // 2000-01-01

class LabelChangesTest : public LabelFolderTest {
 protected:
  void SetUp() override {
    LabelFolderTest::SetUp();
    alpha_logo_ = write_source("alpha.png", "\x89PNG alpha one");
    add_match(add_team("Alpha", "ALP", alpha_logo_), add_team("Bravo", "BRV"), 7);
    add_match(add_team("Charlie", "CHA"), add_team("Delta", "DLT"), 1);
  }

  void pass() { ASSERT_TRUE(label_writer.run_pass(tournament, [] { return false; }).ok()); }

  timespec modified(const std::string& name) const {
    struct stat info {};
    EXPECT_EQ(::stat(label_path(name).c_str(), &info), 0) << name;
    return info.st_mtim;
  }

  void set_modified(const std::string& name, time_t seconds) const {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, label_path(name).c_str(), times, 0), 0) << name;
  }

  std::string alpha_logo_;
};

TEST_F(LabelChangesTest, OnlyFilesWhoseBytesChangeAreReplaced) {
  pass();
  const auto before = label_folder();
  for (const auto& [name, bytes] : before) set_modified(name, long_ago);

  tournament.game_complete(0);  // Alpha leads 1-0: scores, schedule and standings change
  pass();

  const auto after = label_folder();
  ASSERT_EQ(after.size(), before.size());
  int changed = 0;
  for (const auto& [name, bytes] : after) {
    const bool rewritten = bytes != before.at(name);
    changed += rewritten ? 1 : 0;
    EXPECT_EQ(modified(name).tv_sec != long_ago, rewritten) << name;
  }
  EXPECT_GT(changed, 0);
  EXPECT_LT(changed, static_cast<int>(after.size()) / 2) << "names, tricodes and images stay as they were";
}

TEST_F(LabelChangesTest, FilesDeletedOrEditedByHandArePutRightByTheNextPass) {
  pass();
  const auto written = label_folder();
  std::filesystem::remove(label_path("current-match-blue-score.txt"));
  std::filesystem::remove(label_path("match-1-team1-icon.png"));
  std::ofstream(label_path("schedule-teams.txt"), std::ios::binary) << "edited by hand";
  std::ofstream(label_path("current-match-team1-icon.png"), std::ios::binary) << "\x89PNG alpha 0ne";  // same size

  pass();

  EXPECT_EQ(label_folder(), written);
}

// The broadcasting software reloads a file only when its modification time moves
// on in whole seconds, so changes within one second must still move it.
TEST_F(LabelChangesTest, EveryChangeMovesTheModificationTimeToALaterWholeSecond) {
  pass();
  for (int change = 0; change < 3; ++change) {
    const time_t score_before = modified("current-match-blue-score.txt").tv_sec;
    const time_t icon_before = modified("current-match-blue-icon.png").tv_sec;
    const time_t name_before = modified("current-match-blue-name.txt").tv_sec;

    tournament.game_complete(0);  // a new score, within the same second
    write_source("alpha.png", "\x89PNG alpha " + std::to_string(change));
    pass();

    EXPECT_GT(modified("current-match-blue-score.txt").tv_sec, score_before) << "text, change " << change;
    EXPECT_GT(modified("current-match-blue-icon.png").tv_sec, icon_before) << "image, change " << change;
    EXPECT_EQ(modified("current-match-blue-name.txt").tv_sec, name_before) << "unchanged, change " << change;
  }
}

TEST_F(LabelChangesTest, AChangeAfterATimeInTheFutureStillMovesOnByOneSecond) {
  pass();
  const time_t ahead = std::time(nullptr) + 3600;  // a clock put back, or earlier changes
  set_modified("current-match-blue-score.txt", ahead);

  tournament.game_complete(0);
  pass();

  EXPECT_EQ(label("current-match-blue-score.txt"), "1\n");
  EXPECT_EQ(modified("current-match-blue-score.txt").tv_sec, ahead + 1);
}

// The on-air score lands first: a pass that fails at the first per-match file
// has already written both current-match labels, and nothing after them.
TEST_F(LabelChangesTest, TheCurrentMatchFilesAreWrittenBeforeAnyOther) {
  tournament.game_complete(1);
  std::filesystem::create_directories(label_path("match-1-teams.txt"));  // its rename fails

  EXPECT_FALSE(label_writer.run_pass(tournament, [] { return false; }).ok());

  EXPECT_EQ(label("current-match-blue-score.txt"), "0\n");
  EXPECT_EQ(label("current-match-red-score.txt"), "1\n");
  EXPECT_EQ(label("current-match-team2-hero.png"), blank_bytes);
  EXPECT_EQ(label("last-match-scores-horizontal.txt"), "0 - 1");
  EXPECT_FALSE(has_label("schedule-scores.txt"));
  EXPECT_FALSE(has_label("standings-complete.txt"));
  EXPECT_FALSE(has_label("match-2-teams.txt"));
}

}  // namespace
