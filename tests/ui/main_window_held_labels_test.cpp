/*
 * Plays a reader that keeps one label file open, by giving the window fixture a replace function
 * that refuses that file, and checks what the window reports and when the file catches up. The
 * replace function and the fixture share one mutex-guarded name, so a test can set or clear it
 * while label passes use it.
 */
#include "window_fixture.h"

#include "base/platform_files.h"

#include <QCoreApplication>
#include <QStatusBar>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace {

// The label a reader (OBS on Windows) holds, none when empty.
struct HeldLabel {
  std::mutex mutex;
  std::string name;
};

LabelFileReplace holding(std::shared_ptr<HeldLabel> held) {
  return [held](int folder, const std::string& from, const std::string& to) {
    {
      std::lock_guard guard(held->mutex);
      // The target name is compared, and a match fails like a rename would, with -1 and errno set.
      // An empty name matches no label, so it releases the hold.
      if (to == held->name) {
        errno = EBUSY;
        return -1;
      }
    }
    return rename_in_folder(folder, from, to);
  };
}

class HeldLabels : public WindowTest {
 protected:
  HeldLabels() : HeldLabels(std::make_shared<HeldLabel>()) {}
  // The base is initialised before held_, so holding(held) takes its copy of the pointer before
  // the move empties it.
  explicit HeldLabels(std::shared_ptr<HeldLabel> held) : WindowTest(holding(held)), held_(std::move(held)) {}

  void hold(const std::string& name) {
    std::lock_guard guard(held_->mutex);
    held_->name = name;
  }

  // After the passes asked for so far and what they posted to the window.
  void wait_for_passes(Ui& window) {
    // Wait first: a message posted by a pass still running would miss the event processing below.
    window.wait_for_label_passes();
    QCoreApplication::processEvents();
  }

  std::shared_ptr<HeldLabel> held_;
};

TEST_F(HeldLabels, TheStatusBarNamesTheFileOBSHeldUntilAPassWritesItAll) {
  add_match(add_team("Alpha", "ALP"), add_team("Bravo", "BRV"), 3);
  Ui& window = open_window();
  wait_for_passes(window);
  // Held only after the first passes, so the file already contains "0\n" and the refused write has
  // old content to leave in place.
  hold("current-match-blue-score.txt");

  window.on_team1win_click();
  wait_for_passes(window);

  const std::string notice = "OBS held current-match-blue-score.txt; it will be written at the next change";
  EXPECT_EQ(window.statusBar()->currentMessage().toStdString(), notice);
  const std::vector<std::string> lines = log_lines();
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.find("WARNING - " + notice) != std::string::npos; }),
            lines.end());
  EXPECT_EQ(label_file("current-match-blue-score.txt"), "0\n") << "the old content, whole";
  EXPECT_EQ(label_file("current-match-scores.txt"), "1\n0\n");

  hold("");
  window.force_refresh_stream();
  wait_for_passes(window);

  EXPECT_EQ(label_file("current-match-blue-score.txt"), "1\n");
  EXPECT_TRUE(window.statusBar()->currentMessage().isEmpty());
}

}  // namespace
