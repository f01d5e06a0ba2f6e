/*
 * Exercises the queue that runs label passes on a thread of its own, so that a request returns
 * without waiting for the files. Several tests hold the writer lock to stop a pass from writing,
 * change the tournament and make requests meanwhile, then release the lock and call
 * wait_until_written before they look at the folder. The later tests register an observer and
 * check which replaced files and pictures it is told about, either once per pass or in two parts.
 * What the observer collects is shared with the test thread and guarded by a mutex.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "label_folder_fixture.h"
#include "stream/label_pass_queue.h"

namespace {

// Both matches are best of three, so one win leaves the first match current and a second win by
// the same side moves on to Charlie against Delta.
class LabelPassQueueTest : public LabelFolderTest {
 protected:
  void SetUp() override {
    LabelFolderTest::SetUp();
    add_match(add_team("Alpha", "ALP"), add_team("Bravo", "BRV"), 3);
    add_match(add_team("Charlie", "CHA"), add_team("Delta", "DLT"), 3);
  }

  // Atomic because the queue's thread reads it through the callback while the test thread sets it.
  std::atomic<bool> swapped{false};
};

TEST_F(LabelPassQueueTest, RequestsMadeDuringAPassAreCoalescedAndTheNewestStateIsWritten) {
  // The sides come from a function, not a value, so a pass sees the swap as it is when it runs and
  // not as it was when requested.
  LabelPassQueue queue(label_writer, tournament, [this] { return swapped.load(); });
  {
    auto running_pass = label_writer.hold();
    // Sides 0, 1, 0 make it 2 - 1, which decides the best of three. The current match becomes
    // Charlie vs Delta, and the swap puts Delta on the blue side.
    for (int side : {0, 1, 0}) {  // a burst of wins, each asking for a pass
      tournament.game_complete(side);
      queue.request();
    }
    swapped = true;
    queue.request();
  }
  // Called after the block has released the lock; waiting inside it would never end, because the
  // pass needs that lock.
  queue.wait_until_written();

  EXPECT_LE(queue.passes_run(), 2u) << "one pass may have begun before the burst; the rest is one more pass";
  EXPECT_EQ(label("match-1-scores.txt"), "2\n1\n");
  EXPECT_EQ(label("current-match-blue-name.txt"), "Delta\n") << "the swap asked for last is shown";
  EXPECT_TRUE(log_records().empty());
}

TEST_F(LabelPassQueueTest, WhatARequestKeepsIsReleasedOnlyOnceItsPassHasWritten) {
  LabelPassQueue queue(label_writer, tournament, [] { return false; });
  // A weak pointer watches the token without keeping it alive.
  std::weak_ptr<void> kept;
  {
    auto running_pass = label_writer.hold();
    tournament.game_complete(1);
    auto token = std::make_shared<int>(0);
    kept = token;
    // Moved in, so the test has no strong reference left and the next check can hold only through
    // the one the queue keeps.
    queue.request(std::move(token));
    EXPECT_FALSE(kept.expired()) << "no pass can end while the writer lock is held";
  }
  queue.wait_until_written();
  EXPECT_TRUE(kept.expired());
  // One win for side 1 does not decide a best of three, so the match is still current at 0 - 1,
  // with red as the second team.
  EXPECT_EQ(label("current-match-blue-score.txt"), "0\n");
  EXPECT_EQ(label("current-match-red-score.txt"), "1\n");
}

TEST_F(LabelPassQueueTest, GoingAwayFinishesTheRunningAndThePendingPass) {
  // Held by pointer so that the test can choose the moment of destruction.
  auto queue = std::make_unique<LabelPassQueue>(label_writer, tournament, [] { return false; });
  std::atomic<bool> gone{false};
  std::thread closer;
  {
    auto running_pass = label_writer.hold();
    queue->request();
    tournament.game_complete(0);
    queue->request();
    // Destroying the queue waits for its passes, and they wait for the lock held here. Done on
    // this thread it would deadlock, so another thread does it.
    closer = std::thread([&] {
      queue.reset();
      gone = true;
    });
    EXPECT_FALSE(gone.load()) << "the queue cannot be gone while its pass waits for the lock";
  }
  closer.join();
  // The game was recorded after the first request, so the score shows that the state of the second
  // request was written before the queue went away.
  EXPECT_EQ(label("match-1-scores.txt"), "1\n0\n");
}

TEST_F(LabelPassQueueTest, AFailedPassIsOneErrorRecordAndTheWorkerCarriesOn) {
  LabelPassQueue queue(label_writer, tournament, [] { return false; });
  std::filesystem::create_directories(label_path("match-1-scores.txt"));  // its rename fails
  queue.request();
  // The wait ends after a failed pass too; if it counted only successful ones, the test would hang
  // here.
  queue.wait_until_written();
  ASSERT_EQ(log_records().size(), 1u);
  EXPECT_NE(log_records()[0].find(" - ERROR - Stream label pass failed: "), std::string::npos) << log_records()[0];

  std::filesystem::remove(label_path("match-1-scores.txt"));
  tournament.game_complete(0);
  queue.request();
  queue.wait_until_written();
  EXPECT_EQ(label("match-1-scores.txt"), "1\n0\n");
  // The count is still one: the second pass succeeded and added no record.
  EXPECT_EQ(log_records().size(), 1u);
}

}  // namespace

namespace {

// Strips the folder but keeps the order, since the tests compare the order of the reported files
// as well.
std::vector<std::string> names_of(const std::vector<std::string>& paths) {
  std::vector<std::string> names;
  for (const std::string& path : paths) names.push_back(std::filesystem::path(path).filename().string());
  return names;
}

// Whoever follows the passes (OBS) learns which files each pass replaced, the
// current match's first, and which picture labels it wrote; a pass that
// replaced nothing is not reported.
TEST_F(LabelPassQueueTest, ReportsTheFilesEachPassReplacedCurrentMatchFirst) {
  LabelPassQueue queue(label_writer, tournament, [] { return false; });
  // The observer runs during a pass on the queue's thread, so both it and the test take this
  // mutex.
  std::mutex reported_mutex;
  std::vector<LabelPassFiles> reported;
  queue.set_after_pass([&](const LabelPassFiles& files) {
    std::lock_guard guard(reported_mutex);
    reported.push_back(files);
  });
  queue.request();
  queue.wait_until_written();
  queue.request();  // nothing changed
  queue.wait_until_written();
  tournament.game_complete(0);
  queue.request();
  queue.wait_until_written();

  std::lock_guard guard(reported_mutex);
  // Three passes give two reports, because the middle one found each file already up to date.
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[0].replaced.size(), label_folder().size()) << "the first pass writes every file";
  // At 1 - 0 the best of three is undecided, so only score texts change: no standings file is
  // listed, and no red score.
  EXPECT_EQ(names_of(reported[1].replaced),
            (std::vector<std::string>{"current-match-scores.txt", "current-match-scores-horizontal.txt",
                                      "current-match-blue-score.txt", "last-match-scores.txt",
                                      "last-match-scores-horizontal.txt", "last-match-blue-score.txt",
                                      "match-1-scores.txt", "match-1-scores-horizontal.txt", "schedule-scores.txt",
                                      "schedule-scores-combined.txt", "schedule-full-name.txt",
                                      "schedule-full-tricode.txt"}))
      << "while the first match is on air it is the last match too";
  // Pictures are listed although this pass replaced none of them: the icon is here but not among
  // the replaced files above.
  const std::vector<std::string> pictures = names_of(reported[1].pictures);
  EXPECT_NE(std::find(pictures.begin(), pictures.end(), "current-match-blue-icon.png"), pictures.end());
  EXPECT_EQ(reported[1].pictures.front(), label_path(pictures.front())) << "full paths";
}

// Reported current match first, the observer gets the on-air files while the
// rest of the pass is still unwritten, then the rest; the two parts together
// are the whole pass, and the end report always carries the whole pass's
// pictures (also when only the current match changed).
TEST_F(LabelPassQueueTest, ReportsTheCurrentMatchAsSoonAsItIsWrittenThenTheRest) {
  LabelPassQueue queue(label_writer, tournament, [this] { return swapped.load(); });
  // This pass runs before the observer is set, so the files already exist and the reports below
  // show only what the win changes.
  queue.request();
  queue.wait_until_written();

  std::mutex reported_mutex;
  std::vector<LabelPassFiles> reported;
  std::vector<std::string> match_scores_then;  // match-1-scores.txt as each report came
  queue.set_after_pass([&](const LabelPassFiles& files) {
    std::lock_guard guard(reported_mutex);
    reported.push_back(files);
    // Reads the folder during the callback, which captures how far the pass had got at that
    // moment.
    match_scores_then.push_back(label("match-1-scores.txt"));
  }, LabelPassQueue::Report::current_match_first);
  tournament.game_complete(0);
  queue.request();
  queue.wait_until_written();
  queue.request();  // nothing changed: nothing reported
  queue.wait_until_written();
  // Empties the list under the lock, so the next call returns only what was reported since.
  const auto take_reports = [&] {
    std::lock_guard guard(reported_mutex);
    return std::exchange(reported, {});
  };

  std::vector<LabelPassFiles> win = take_reports();
  ASSERT_EQ(win.size(), 2u);
  EXPECT_EQ(names_of(win[0].replaced),
            (std::vector<std::string>{"current-match-scores.txt", "current-match-scores-horizontal.txt",
                                      "current-match-blue-score.txt", "last-match-scores.txt",
                                      "last-match-scores-horizontal.txt", "last-match-blue-score.txt"}));
  EXPECT_EQ(match_scores_then[0], "0\n0\n") << "reported before the pass wrote the rest";
  EXPECT_EQ(names_of(win[1].replaced),
            (std::vector<std::string>{"match-1-scores.txt", "match-1-scores-horizontal.txt", "schedule-scores.txt",
                                      "schedule-scores-combined.txt", "schedule-full-name.txt",
                                      "schedule-full-tricode.txt"}));
  const std::vector<std::string> first_pictures = names_of(win[0].pictures);
  const std::vector<std::string> end_pictures = names_of(win[1].pictures);
  EXPECT_NE(std::find(first_pictures.begin(), first_pictures.end(), "current-match-blue-icon.png"),
            first_pictures.end());
  // The first part lists the pictures of its own group alone; those of match 2 arrive with the end
  // report.
  EXPECT_EQ(std::find(first_pictures.begin(), first_pictures.end(), "match-2-team1-icon.png"), first_pictures.end());
  EXPECT_NE(std::find(end_pictures.begin(), end_pictures.end(), "match-2-team1-icon.png"), end_pictures.end());

  swapped = true;  // changes only the current match's files
  queue.request();
  queue.wait_until_written();
  const std::vector<LabelPassFiles> swap = take_reports();
  // The second part is sent even though it replaced nothing, since it carries the pictures of the
  // whole pass.
  ASSERT_EQ(swap.size(), 2u);
  EXPECT_FALSE(swap[0].replaced.empty());
  EXPECT_TRUE(swap[1].replaced.empty());
  EXPECT_NE(std::find(swap[1].pictures.begin(), swap[1].pictures.end(), label_path("match-2-team1-icon.png")),
            swap[1].pictures.end());
}

}  // namespace
