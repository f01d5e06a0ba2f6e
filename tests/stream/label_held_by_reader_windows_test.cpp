/*
 * Runs label_writer against a real Windows handle that blocks deletion, so the system itself
 * refuses to replace a label. A probe pair of files first shows whether this system does refuse,
 * and skips the test if not. One pass then runs while the handle is open and another after its
 * release.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "base/wide_text.h"
#include "label_folder_fixture.h"
#include "stream/label_writer.h"

namespace {

// A reader that opened a file as OBS does (the C runtime's fopen): sharing
// reading and writing, not deletion.
class Reader {
 public:
  // Replacing a file needs delete access to the old one, which the missing FILE_SHARE_DELETE
  // denies until this handle closes.
  explicit Reader(const std::string& path)
      : handle_(CreateFileW(wide_text(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~Reader() { let_go(); }
  // A copy would close the same handle a second time.
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  bool holds() const { return handle_ != INVALID_HANDLE_VALUE; }
  void let_go() {
    if (holds()) CloseHandle(handle_);
    // The reset makes a second call harmless, such as the destructor's after an explicit let_go().
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

using LabelHeldByReaderTest = LabelFolderTest;

TEST_F(LabelHeldByReaderTest, AFileOBSHoldsKeepsItsContentAndIsNamedThenWrittenByTheNextPass) {
  add_match(add_team("Alpha", "ALP"), add_team("Bravo", "BRV"), 3);
  ASSERT_TRUE(label_writer.run_pass(tournament, [] { return false; }).ok());
  {
    // Whether this system refuses to replace a file held so.
    std::ofstream(label_path("probe.txt")) << "old";
    std::ofstream(label_path("probe-new.txt")) << "new";
    Reader probe(label_path("probe.txt"));
    ASSERT_TRUE(probe.holds());
    if (MoveFileExW(wide_text(label_path("probe-new.txt")).c_str(), wide_text(label_path("probe.txt")).c_str(),
                    MOVEFILE_REPLACE_EXISTING)) {
      GTEST_SKIP() << "this system (Wine) replaces a file whose reader does not share its deletion";
    }
  }
  // Moves the blue score from 0 to 1, so the held label has new content waiting.
  tournament.game_complete(0);
  Reader obs(label_path("current-match-blue-score.txt"));
  ASSERT_TRUE(obs.holds());

  const LabelPassResult held = label_writer.run_pass(tournament, [] { return false; });

  EXPECT_TRUE(held.ok()) << held.failure;
  EXPECT_EQ(held.held_notice, "OBS held current-match-blue-score.txt; it will be written at the next change");
  EXPECT_EQ(label("current-match-blue-score.txt"), "0\n");
  EXPECT_EQ(label("current-match-scores.txt"), "1\n0\n");
  EXPECT_TRUE(temporary_files().empty());

  obs.let_go();
  // Nothing in the tournament changed since the last pass; only the release lets "1" through.
  const LabelPassResult next = label_writer.run_pass(tournament, [] { return false; });
  EXPECT_TRUE(next.held_notice.empty());
  EXPECT_EQ(label("current-match-blue-score.txt"), "1\n");
}

}  // namespace
