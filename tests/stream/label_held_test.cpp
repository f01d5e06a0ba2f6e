/*
 * Checks how a label pass treats a file whose replacement is refused. HoldingReader supplies the
 * replace function that LabelWriter calls; it counts the tries for each label and refuses the
 * chosen ones before the real rename is reached. The fixture writes a full folder, clears the
 * counts and then completes a game, so each test starts with old content on disk and new scores
 * waiting. Passes run directly through the writer, except in the last test, where a queue runs
 * them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "base/platform_files.h"
#include "label_folder_fixture.h"
#include "stream/label_pass_queue.h"
#include "stream/label_writer.h"

namespace {

// Stands in for a reader (OBS on Windows) that keeps chosen labels from being
// replaced: the system's replace with its own retries gives up with EBUSY.
class HoldingReader {
 public:
  // `tries` of the replace are refused for `name` (-1: every one).
  void hold(const std::string& name, int tries = -1) {
    std::lock_guard guard(mutex_);
    // A positive count is used up by the tries: 1 refuses the first and lets the second through. A
    // count of -1 never runs out, because only positive counts are lowered.
    refusals_[name] = tries;
  }
  void let_go() {
    std::lock_guard guard(mutex_);
    refusals_.clear();
  }
  // Counts from now on.
  void start_counting() {
    std::lock_guard guard(mutex_);
    tries_.clear();
    order_.clear();
  }
  int tries_of(const std::string& name) {
    std::lock_guard guard(mutex_);
    // A label that was never tried gets a zero entry here, which is why the method is not const.
    return tries_[name];
  }
  std::vector<std::string> replaced() {
    std::lock_guard guard(mutex_);
    return order_;
  }

  LabelFileReplace replace() {
    // The function keeps a pointer to this object, so the object must outlive the writer that
    // calls it.
    return [this](int folder, const std::string& from, const std::string& to) {
      {
        // The lock covers only the bookkeeping and is released before the rename touches the disk.
        std::lock_guard guard(mutex_);
        ++tries_[to];
        const auto held = refusals_.find(to);
        if (held != refusals_.end() && held->second != 0) {
          if (held->second > 0) --held->second;
          // The caller tells a held file from other failures by errno, so it is set right before
          // the return.
          errno = EBUSY;
          return -1;
        }
        // Noted before the rename runs, so the list holds the replacements let through, in the
        // order they were asked for.
        order_.push_back(to);
      }
      return rename_in_folder(folder, from, to);
    };
  }

 private:
  std::mutex mutex_;
  std::map<std::string, int> refusals_;
  std::map<std::string, int> tries_;
  std::vector<std::string> order_;
};

class LabelHeldTest : public LabelFolderTest {
 protected:
  void SetUp() override {
    LabelFolderTest::SetUp();
    // Two matches give schedule-scores.txt two rows, of which only the first changes later.
    add_match(add_team("Alpha", "ALP"), add_team("Bravo", "BRV"), 3);
    add_match(add_team("Charlie", "CHA"), add_team("Delta", "DLT"), 3);
    ASSERT_TRUE(writer.run_pass(tournament, [] { return false; }).ok());
    // Must come after the first pass, or its tries would be added to those the tests expect.
    reader.start_counting();
    tournament.game_complete(0);
  }

  LabelPassResult pass() { return writer.run_pass(tournament, [] { return false; }); }

  // Declared before the writer because the writer's initializer calls replace() on it; destruction
  // in reverse order also keeps it alive longer than the writer.
  HoldingReader reader;
  LabelWriter writer{Logger::main(log_file), reader.replace()};
};

// A label held on one try, on both rounds, or two labels held throughout.
struct HeldCase {
  std::string name;
  std::map<std::string, int> holds;  // label → refused tries
  std::vector<std::string> still_held;
  std::string notice;
};

void PrintTo(const HeldCase& held, std::ostream* out) { *out << held.name; }

// Joins the fixture with the parameter, so each case gets its own folder, reader and writer.
class LabelHeldCaseTest : public LabelHeldTest, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(LabelHeldCaseTest, TheOtherFilesAreWrittenAndTheHeldOnesTriedAgainAtTheEnd) {
  const HeldCase& held = GetParam();
  // Taken before the pass, to give the old bytes that a label still held must keep.
  const std::map<std::string, std::string> before = label_folder();
  for (const auto& [name, tries] : held.holds) reader.hold(name, tries);

  const LabelPassResult result = pass();

  EXPECT_TRUE(result.ok()) << result.failure;
  EXPECT_EQ(result.files.held, held.still_held);
  EXPECT_EQ(result.held_notice, held.notice);
  EXPECT_EQ(label("current-match-scores.txt"), "1\n0\n") << "the pass went on past the held file";
  EXPECT_EQ(label("schedule-scores.txt"), "1 - 0\n0 - 0\n") << "and wrote the files after it";
  for (const auto& [name, tries] : held.holds) {
    // Both kinds of hold come to two tries: with a count of 1 the second succeeds, with -1 both
    // are refused and the pass gives up.
    EXPECT_EQ(reader.tries_of(name), 2) << name << ": one try in its turn, one at the end";
    const bool still_held = std::find(held.still_held.begin(), held.still_held.end(), name) != held.still_held.end();
    // The fixed "1\n" suits the one label that is let go in these cases, the blue score after one
    // game won.
    EXPECT_EQ(label(name), still_held ? before.at(name) : "1\n") << name << ": old content whole, or the new";
  }
  const std::vector<std::string> order = reader.replaced();
  if (held.still_held.empty()) {
    // Stops the test here if nothing was replaced, since back() on an empty vector is undefined.
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.back(), held.holds.begin()->first) << "replaced after every other file";
  }
  EXPECT_TRUE(temporary_files().empty()) << "no temporary file stays behind";
  const std::vector<std::string> records = log_records();
  if (held.notice.empty()) {
    EXPECT_TRUE(records.empty());
  } else {
    // One warning for the whole pass, even when two labels are held.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], "zentrel_main - WARNING - " + held.notice);
  }
}

// The lists of held labels are compared in order, so the third case names them in the order the
// pass reports them. Its notice also changes from "it" to "they".
INSTANTIATE_TEST_SUITE_P(
    Holds, LabelHeldCaseTest,
    ::testing::Values(HeldCase{"LetGoBeforeTheEnd", {{"current-match-blue-score.txt", 1}}, {}, ""},
                      HeldCase{"HeldThroughout",
                               {{"current-match-blue-score.txt", -1}},
                               {"current-match-blue-score.txt"},
                               "OBS held current-match-blue-score.txt; it will be written at the next change"},
                      HeldCase{"TwoHeldThroughout",
                               {{"current-match-blue-score.txt", -1}, {"match-1-scores-horizontal.txt", -1}},
                               {"current-match-blue-score.txt", "match-1-scores-horizontal.txt"},
                               "OBS held current-match-blue-score.txt, match-1-scores-horizontal.txt; they will be "
                               "written at the next change"}),
    [](const ::testing::TestParamInfo<HeldCase>& info) { return info.param.name; });

TEST_F(LabelHeldTest, AHeldFileIsWrittenByTheNextPassThoughNothingElseChanged) {
  reader.hold("current-match-blue-score.txt");
  ASSERT_EQ(pass().files.held.size(), 1u);
  EXPECT_EQ(label("current-match-blue-score.txt"), "0\n");

  reader.let_go();
  const LabelPassResult next = pass();
  EXPECT_TRUE(next.files.held.empty());
  EXPECT_TRUE(next.held_notice.empty());
  // Only the held label is replaced, so the writer must not have counted its refused content as
  // written, while the labels that went through are left alone.
  EXPECT_EQ(next.files.replaced, std::vector<std::string>{label_path("current-match-blue-score.txt")});
  EXPECT_EQ(label("current-match-blue-score.txt"), "1\n");
}

TEST_F(LabelHeldTest, AnotherFailureOfTheReplaceStillEndsThePass) {
  // A separate writer whose replace fails with EACCES instead of EBUSY. That is reported as a
  // failure and not as a held label, so no later try is promised.
  LabelWriter refusing{Logger::main(log_file), [](int folder, const std::string& from, const std::string& to) {
                         if (to != "current-match-blue-score.txt") return rename_in_folder(folder, from, to);
                         errno = EACCES;
                         return -1;
                       }};
  const LabelPassResult result = refusing.run_pass(tournament, [] { return false; });
  EXPECT_NE(result.failure.find("current-match-blue-score.txt: cannot replace the file"), std::string::npos)
      << result.failure;
  EXPECT_TRUE(result.files.held.empty());
}

TEST_F(LabelHeldTest, APassCutShortLeavesNoTemporaryFileOfAHeldLabel) {
  reader.hold("current-match-blue-score.txt");
  // Set before the pass starts, so the pass is cut short before its final round: the label gets
  // the one try in its turn and no second.
  const std::atomic<bool> newer_waiting{true};
  const LabelPassResult result = writer.run_pass(tournament, [] { return false; }, &newer_waiting);
  EXPECT_TRUE(result.stopped);
  EXPECT_EQ(reader.tries_of("current-match-blue-score.txt"), 1) << "the newer pass tries it";
  EXPECT_TRUE(temporary_files().empty());
  EXPECT_EQ(label("current-match-blue-score.txt"), "0\n");
}

TEST_F(LabelHeldTest, TheQueueHandsOnEachPassNoticeAndAnEmptyOneOnceAllIsWritten) {
  LabelPassQueue queue(writer, tournament, [] { return false; });
  std::mutex mutex;
  std::vector<std::string> notices;
  // The callback may run on another thread than the test, so the list is guarded on both sides.
  queue.set_held_notice([&](const std::string& notice) {
    std::lock_guard guard(mutex);
    notices.push_back(notice);
  });
  reader.hold("current-match-blue-score.txt");
  queue.request();
  // Waiting here makes sure the first pass meets the hold; releasing the label earlier could let
  // it through without a notice.
  queue.wait_until_written();
  reader.let_go();
  queue.request();
  queue.wait_until_written();
  std::lock_guard guard(mutex);
  // The empty second notice tells the listener that the earlier one no longer applies.
  EXPECT_EQ(notices, (std::vector<std::string>{
                         "OBS held current-match-blue-score.txt; it will be written at the next change", ""}));
}

}  // namespace
