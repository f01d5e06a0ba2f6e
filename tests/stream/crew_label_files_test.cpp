#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "label_folder_fixture.h"
#include "stream/countdown_ticker.h"
#include "stream/label_pass.h"

namespace {

const std::string crew_golden = ZENTREL_SOURCE_DIR "/tests/stream/golden/crew-example";

// Alpha beat Bravo 2-1; Charlie against the placeholder is in play, Delta
// against Echo follows. Five casters (one past the label slots), the break
// texts and a countdown paused at 4:35.
class CrewLabelsTest : public LabelFolderTest {
 protected:
  void SetUp() override {
    LabelFolderTest::SetUp();
    const std::string alpha = add_team("Alpha", "ALP");
    add_match(alpha, add_team("Bravo", "BRV"), 3);
    add_match(add_team("Charlie", "CHA"), PLACEHOLDER_ID, 3);
    add_match(add_team("Delta", "DEL"), add_team("Echo", "ECH"));
    record_games({0, 1, 0});
    tournament.crew.casters = {{"Ada Lane", "@adalane", "she/her"},
                               {"Bo Park", "", ""},
                               {"Cy Moor", "@cymoor", ""},
                               {"Dee Fox", "", "they/them"},
                               {"Ed Hale", "", ""}};
    tournament.crew.break_title = "Starting soon";
    tournament.crew.break_message = "Back in 5";
    tournament.crew.countdown.set_duration((4 * 60 + 35) * 1000LL);
  }

  std::filesystem::file_time_type modified(const std::string& name) const {
    return std::filesystem::last_write_time(label_path(name));
  }
};

TEST_F(CrewLabelsTest, CrewFilesMatchTheGoldenFolderByteForByte) {
  write_to_stream(tournament, label_writer);
  const auto expected = read_folder(crew_golden);
  const auto written = label_folder();
  ASSERT_EQ(expected.size(), 19u);
  for (const auto& [name, bytes] : expected) {
    ASSERT_EQ(written.count(name), 1u) << "not written: " << name;
    EXPECT_EQ(written.at(name), bytes) << "content of " << name;
  }
}

TEST_F(CrewLabelsTest, UpNextFollowsTheMatchInPlayAndEmptiesOnceAllArePlayed) {
  tournament.clear_everything();
  add_match(add_team("A", ""), add_team("B", ""));
  add_match(add_team("C", ""), add_team("D", ""));
  const std::vector<std::vector<std::string>> shown = {
      {"A vs B\n", "C vs D\n", ""},  // nothing played
      {"C vs D\n", "", ""},
      {"", "", ""},  // every match decided
  };
  for (std::size_t played = 0; played < shown.size(); ++played) {
    SCOPED_TRACE("games played: " + std::to_string(played));
    if (played > 0) record_games({0});
    write_to_stream(tournament, label_writer);
    EXPECT_EQ(label("up-next-1-teams.txt"), shown[played][0]);
    EXPECT_EQ(label("up-next-2-teams.txt"), shown[played][1]);
    EXPECT_EQ(label("up-next-3-teams.txt"), shown[played][2]);
  }
  EXPECT_TRUE(log_records().empty());
}

TEST_F(CrewLabelsTest, EmptyScheduleWritesNoCrewFileEvenWhileTheCountdownRuns) {
  tournament.clear_everything();
  tournament.crew.countdown.set_end(wall_clock_ms() + 3000, wall_clock_ms());
  write_to_stream(tournament, label_writer);
  EXPECT_FALSE(has_label("casters.txt"));
  EXPECT_TRUE(label_writer.write_countdown(tournament, wall_clock_ms()).files.replaced.empty());
  EXPECT_FALSE(has_label("countdown.txt"));
}

// Between passes a running countdown rewrites countdown.txt once a second and
// nothing else; paused, it writes nothing at all.
TEST_F(CrewLabelsTest, TickerRewritesOnlyTheCountdownWhileItRuns) {
  const long long start = wall_clock_ms();
  tournament.crew.countdown.set_end(start + 2500, start);
  write_to_stream(tournament, label_writer);
  const auto before = label_folder();
  const auto casters_time = modified("casters.txt");
  const auto score_time = modified("current-match-blue-score.txt");
  ASSERT_EQ(before.at("countdown.txt"), "00:03\n");

  CountdownTicker ticker(label_writer, tournament);
  std::vector<std::string> pushed;
  std::mutex pushed_lock;
  ticker.set_after_write([&](const LabelPassFiles& files) {
    const std::lock_guard guard(pushed_lock);
    for (const std::string& file : files.replaced) pushed.push_back(std::filesystem::path(file).filename().string());
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // A write is counted once it was pushed. The file is read only then: on
  // Windows a reader polling it would hold up the replace it waits for.
  while (ticker.writes() < 3 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(label("countdown.txt"), "00:00\n");
  EXPECT_GE(wall_clock_ms(), start + 2500) << "it never runs ahead of the clock";
  EXPECT_EQ(ticker.writes(), 3u);  // 00:02, 00:01, 00:00
  {
    const std::lock_guard guard(pushed_lock);
    EXPECT_EQ(pushed, (std::vector<std::string>{"countdown.txt", "countdown.txt", "countdown.txt"}));
  }
  auto after = label_folder();
  after.erase("countdown.txt");
  auto untouched = before;
  untouched.erase("countdown.txt");
  EXPECT_EQ(after, untouched);
  EXPECT_EQ(modified("casters.txt"), casters_time);
  EXPECT_EQ(modified("current-match-blue-score.txt"), score_time);

  // Ended, and then paused with time left: no more writes.
  {
    auto guard = tournament.lock();
    tournament.crew.countdown.set_duration(60 * 1000);
  }
  ticker.follow();
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  EXPECT_EQ(ticker.writes(), 3u);
  EXPECT_EQ(label("countdown.txt"), "00:00\n") << "a paused countdown waits for the next pass";
  EXPECT_EQ(log_records(), std::vector<std::string>{});
}

// A pass whose text was right when it began may end after that second is over
// (a slow disk, a busy machine): the ticker puts the right text up at once
// instead of at the next change.
TEST_F(CrewLabelsTest, TickerStartedAfterTheShownSecondWritesTheRightTextAtOnce) {
  const long long start = wall_clock_ms();
  tournament.crew.countdown.set_end(start + 2500, start);
  write_to_stream(tournament, label_writer);
  ASSERT_EQ(label("countdown.txt"), "00:03\n");

  // Its clock runs 0.7 s ahead: 00:02 is due, and the next change is 0.8 s away.
  CountdownTicker ticker(label_writer, tournament, [] { return wall_clock_ms() + 700; });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
  while (ticker.writes() < 1 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(ticker.writes(), 1u);
  EXPECT_EQ(label("countdown.txt"), "00:02\n");
}

}  // namespace
