#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>
#include <fstream>

#include "base/platform_files.h"
#include "label_folder_fixture.h"
#include "stream/label_memory.h"
#include "stream/label_pass.h"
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
    EXPECT_EQ(stat_path(label_path(name), info), 0) << name;
    return modification_time_of(info);
  }

  void set_modified(const std::string& name, time_t seconds) const {
    const timespec time{seconds, 0};
    ASSERT_EQ(set_path_modification_time(label_path(name), &time), 0) << name;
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

// A reader that checks whole-second times about once a second must end up with
// the last content of a burst: each content gets a later second than the one
// before, at most 1 s ahead of the clock, the last one once the clock allows.
TEST_F(LabelChangesTest, ABurstOfChangesIsNeverDatedAheadAndItsLastContentIsNoticed) {
  pass();
  const time_t name_before = modified("current-match-blue-name.txt").tv_sec;
  const std::vector<std::string> changing = {"current-match-blue-score.txt", "current-match-blue-icon.png"};
  std::map<std::string, std::vector<time_t>> seconds;  // of each content but the last
  for (int change = 0; change < 20; ++change) {
    for (const auto& name : changing) seconds[name].push_back(modified(name).tv_sec);
    if (change % 2 == 0) {
      tournament.game_complete(0);  // a new blue score each time
    } else {
      tournament.undo();
    }
    write_source("alpha.png", "\x89PNG alpha " + std::to_string(change));
    pass();
    const time_t now = std::time(nullptr);
    for (const auto& name : changing) {
      EXPECT_LE(modified(name).tv_sec, now + 1) << name << ", change " << change;
      EXPECT_GE(modified(name).tv_sec, seconds[name].back()) << name << ", change " << change;
    }
  }
  EXPECT_EQ(modified("current-match-blue-name.txt").tv_sec, name_before) << "unchanged";

  // No pass follows: the writer dates the last content again by itself.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  const auto noticed = [&](const std::string& name) {
    const auto& earlier = seconds.at(name);
    return modified(name).tv_sec > *std::max_element(earlier.begin(), earlier.end());
  };
  while (!(noticed(changing[0]) && noticed(changing[1])) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (const auto& name : changing) {
    EXPECT_TRUE(noticed(name)) << name;
    EXPECT_LE(modified(name).tv_sec, std::time(nullptr) + 1) << name;
  }
  EXPECT_EQ(label("current-match-blue-icon.png"), "\x89PNG alpha 19");
}

// A clock put back, or a file dated by some other program: the time of the write
// differs from it, and is the truth.
TEST_F(LabelChangesTest, AFileDatedFarAheadTakesTheTimeOfItsNextWrite) {
  pass();
  const time_t ahead = std::time(nullptr) + 3600;
  set_modified("current-match-blue-score.txt", ahead);

  tournament.game_complete(0);
  pass();

  EXPECT_EQ(label("current-match-blue-score.txt"), "1\n");
  EXPECT_LE(modified("current-match-blue-score.txt").tv_sec, std::time(nullptr) + 1);
}

// Once the writer trusts what it remembers, a file changed behind its back still
// shows: edited with its time put back, deleted, replaced by another file of the
// same size and time; and so does a source picture edited the same way. Both
// with the folders watched and, where the system cannot watch them, without.
TEST_F(LabelChangesTest, FilesAndPicturesChangedBehindTheWritersBackShowAtTheNextPass) {
  struct Writer {
    std::string folder;
    LabelMemory memory;
  };
  std::vector<Writer> writers;
  writers.push_back({root_ + "watched/", LabelMemory(true)});
  writers.push_back({root_ + "unwatched/", LabelMemory(false)});
  const auto pass_all = [&] {
    for (Writer& writer : writers) {
      tournament.output_folder = writer.folder;
      ASSERT_TRUE(write_labels(tournament, false, nullptr, nullptr, {}, &writer.memory));
    }
  };
  const auto edit_keeping_time = [](const std::string& path, const std::string& bytes) {
    struct stat info {};
    ASSERT_EQ(stat_path(path, info), 0) << path;
    std::ofstream(path, std::ios::binary) << bytes;
    const timespec time = modification_time_of(info);
    ASSERT_EQ(set_path_modification_time(path, &time), 0) << path;
  };
  pass_all();
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));  // what it wrote has settled
  pass_all();
  const auto written = read_folder(writers[0].folder);
  ASSERT_EQ(read_folder(writers[1].folder), written);

  for (const Writer& writer : writers) {
    edit_keeping_time(writer.folder + "current-match-blue-score.txt", "9\n");
    std::filesystem::remove(writer.folder + "match-2-teams.txt");
    const std::string stand_in = writer.folder + "stand-in";
    std::filesystem::copy_file(writer.folder + "schedule-scores.txt", stand_in);
    edit_keeping_time(stand_in, std::string(written.at("schedule-scores.txt").size(), 'x'));
    std::filesystem::rename(stand_in, writer.folder + "schedule-scores.txt");
  }
  pass_all();
  for (const Writer& writer : writers) EXPECT_EQ(read_folder(writer.folder), written) << writer.folder;

  edit_keeping_time(alpha_logo_, "\x89PNG alpha two");  // the same size
  pass_all();
  for (const Writer& writer : writers) {
    const auto folder = read_folder(writer.folder);
    EXPECT_EQ(folder.at("current-match-blue-icon.png"), "\x89PNG alpha two") << writer.folder;
    EXPECT_EQ(folder.at("match-1-team1-icon.png"), "\x89PNG alpha two") << writer.folder;
  }
}

TEST_F(LabelChangesTest, AnotherLabelFolderGetsEveryFile) {
  pass();
  const auto first = label_folder();
  tournament.output_folder = root_ + "other-labels/";
  pass();
  EXPECT_EQ(label_folder(), first);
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
