/*
 * Checks that the main window alters its list rows where they stand instead of rebuilding them,
 * and that the result matches the stored tournament. The in-place tests take a snapshot of the
 * rows and their model signals once the window is open, act on the window, then ask the snapshot
 * what happened. A parameterised test does the same while the window is hidden or minimised and
 * then expects it to catch up on return. The last test runs a chain of changes through the service
 * and compares rows, fonts, standings, scroll position and pixels after each step.
 */
#include "window_fixture.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The rows of one list and every model signal that rebuilds or repaints them.
class ListWatch {
 public:
  // The snapshot and the spies both start here, so a watch has to be created after the window is
  // filled and before the action under test. Signals sent earlier are not counted.
  explicit ListWatch(QListWidget* list)
      : list_(list),
        rows_(rows_of(list)),
        reset_(list->model(), &QAbstractItemModel::modelReset),
        inserted_(list->model(), &QAbstractItemModel::rowsInserted),
        removed_(list->model(), &QAbstractItemModel::rowsRemoved),
        changed_(list->model(), &QAbstractItemModel::dataChanged) {}

  // The same row objects, and none added, removed or reset.
  bool kept_rows() const {
    // Comparing pointers in order also catches rows that were reordered. The spies are still
    // needed, because a deleted row's address can be reused by a new one and the pointers would
    // then look unchanged.
    return rows_of(list_) == rows_ && reset_.isEmpty() && inserted_.isEmpty() && removed_.isEmpty();
  }
  // The stricter check: changing a row's text or font emits dataChanged, so this fails for a row
  // rewritten in place, which kept_rows() accepts.
  bool untouched() const { return kept_rows() && changed_.isEmpty(); }
  QString name() const { return list_->objectName(); }

 private:
  static std::vector<QListWidgetItem*> rows_of(const QListWidget* list) {
    std::vector<QListWidgetItem*> rows;
    for (int row = 0; row < list->count(); ++row) rows.push_back(list->item(row));
    return rows;
  }

  QListWidget* list_;
  std::vector<QListWidgetItem*> rows_;
  // Spies cannot be copied, so neither can a ListWatch; that is why the loops in the tests go over
  // pointers.
  QSignalSpy reset_, inserted_, removed_, changed_;
};

// Alpha-Bravo and Charlie-Delta (BO3).
class WindowRepaint : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    const std::string alpha = add_team("Alpha", "ALP");
    const std::string bravo = add_team("Bravo", "BRA");
    const std::string charlie = add_team("Charlie", "CHA");
    const std::string delta = add_team("Delta", "DEL");
    // A best of 1 is decided by a single win, so one click finishes this match and makes Charlie
    // against Delta the current one.
    add_match(alpha, bravo, 1);
    add_match(charlie, delta, 3);
  }

  struct Lists {
    explicit Lists(const FormWidgets& form)
        : teams(form.team_list_widget),
          matches(form.match_list_widget),
          schedule(form.schedule_list_widget),
          standings(form.standings_list_widget) {}
    ListWatch teams, matches, schedule, standings;
  };
  static std::unique_ptr<Lists> watch(const FormWidgets& form) { return std::make_unique<Lists>(form); }
};

}  // namespace

TEST_F(WindowRepaint, AGameChangesTheRowsItMadeStaleInPlace) {
  Ui& window = open_window();
  const FormWidgets form = form_of(window);
  const auto lists = watch(form);

  // One game takes Alpha against Bravo to 1-0 and ends it. Row 0 is then struck out, row 1 turns
  // bold, Alpha has a point and the win button moves on to Charlie.
  window.on_team1win_click();

  // A result changes no team and no pairing, so these two lists must not emit even a dataChanged.
  // The schedule and standings below may emit it, but must keep their row objects.
  EXPECT_TRUE(lists->teams.untouched());
  EXPECT_TRUE(lists->matches.untouched());
  EXPECT_TRUE(lists->schedule.kept_rows());
  EXPECT_TRUE(lists->standings.kept_rows());
  EXPECT_EQ(row_texts(form.schedule_list_widget),
            (QStringList{"Alpha vs Bravo, 1-0, BO1", "Charlie vs Delta, 0-0, BO3"}));
  EXPECT_TRUE(form.schedule_list_widget->item(0)->font().strikeOut());
  EXPECT_TRUE(form.schedule_list_widget->item(1)->font().bold());
  EXPECT_EQ(row_texts(form.standings_list_widget).at(0), "Alpha: 1");
  EXPECT_EQ(form.team1_win_button->text(), "Charlie Win");
}

TEST_F(WindowRepaint, ASideSwapLeavesEveryListAlone) {
  Ui& window = open_window();
  const FormWidgets form = form_of(window);
  const auto lists = watch(form);

  // Swapping sides changes which team is blue, here from Alpha to Bravo, and no list row depends
  // on that.
  window.swap_red_blue();

  for (const ListWatch* list : {&lists->teams, &lists->matches, &lists->schedule, &lists->standings}) {
    EXPECT_TRUE(list->untouched()) << list->name().toStdString();
  }
  EXPECT_EQ(form.blue_label->text(), "Blue: Bravo");
}

namespace {

// Ways the window goes out of sight and comes back.
struct Away {
  const char* name;
  std::function<void(Ui&)> leave, come_back;
};

// GoogleTest finds this overload by the argument's type and uses it when it prints the parameter;
// without it the struct would be dumped as raw bytes.
void PrintTo(const Away& away, std::ostream* out) { *out << away.name; }

class OutOfSight : public WindowRepaint, public ::testing::WithParamInterface<Away> {};

}  // namespace

TEST_P(OutOfSight, RedrawsNothingAndCatchesUpOnceShown) {
  Ui& window = open_window();
  const FormWidgets form = form_of(window);
  GetParam().leave(window);
  // Taken after leaving, so signals caused by hiding or minimising itself do not count against the
  // window.
  const auto lists = watch(form);

  // The first win ends Alpha against Bravo 1-0, so the second click scores for Delta in the next
  // match, making it 0-1. The widgets checked below still show the state before both clicks.
  window.on_team1win_click();
  window.on_team2win_click();

  for (const ListWatch* list : {&lists->teams, &lists->matches, &lists->schedule, &lists->standings}) {
    EXPECT_TRUE(list->untouched()) << list->name().toStdString();
  }
  EXPECT_EQ(form.team1_win_button->text(), "Alpha Win");
  EXPECT_EQ(form.team2_score_label->text(), "0");
  // The labels do not wait for the window.
  EXPECT_EQ(label_file("current-match-scores-horizontal.txt"), "0 - 1");

  // Both missed games have to appear together here, since nothing else asks the window to refresh.
  GetParam().come_back(window);

  EXPECT_EQ(row_texts(form.schedule_list_widget),
            (QStringList{"Alpha vs Bravo, 1-0, BO1", "Charlie vs Delta, 0-1, BO3"}));
  EXPECT_EQ(row_texts(form.standings_list_widget).at(0), "Alpha: 1");
  EXPECT_EQ(form.team1_win_button->text(), "Charlie Win");
  EXPECT_EQ(form.team2_score_label->text(), "1");
  EXPECT_TRUE(form.undo_button->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    WindowRepaint, OutOfSight,
    ::testing::Values(Away{"hidden", [](Ui& window) { window.hide(); }, [](Ui& window) { window.show(); }},
                      Away{"minimised", [](Ui& window) { window.showMinimized(); },
                           [](Ui& window) { window.showNormal(); }}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// What the window shows: its backing store, painted bit by bit as changes came.
QImage on_screen(QWidget& window) {
  // Handling one event can post another, such as a paint after a layout, so the queue is drained
  // several times before the pixels are read.
  for (int round = 0; round < 5; ++round) QCoreApplication::processEvents();
  return window.screen()->grabWindow(window.winId()).toImage();
}

// Twenty matches between four teams, more than the schedule shows at once.
class WindowScheduleRows : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    const std::vector<std::string> teams = {add_team("Alpha", "ALP"), add_team("Bravo Company of the North", "BRA"),
                                            add_team("Charlie", "CHA"), add_team("Delta", "DEL")};
    for (int match = 0; match < 20; ++match) add_match(teams[match % 4], teams[(match + 1 + match / 4) % 4], 3);
  }

  // The schedule's rows as a list built afresh from the store shows them.
  QStringList expected_schedule() const {
    // Reads the store directly and not the window, so a row that was left stale shows up as a
    // difference.
    QStringList rows;
    for (const std::string& id : tournament_.schedule) {
      const Match& match = tournament_.match_record(id);
      rows << QString::fromStdString(tournament_.team_record(match.teams[0]).get_name() + " vs " +
                                     tournament_.team_record(match.teams[1]).get_name() + ", " +
                                     std::to_string(match.scores[0]) + "-" + std::to_string(match.scores[1]) +
                                     ", BO" + std::to_string(match.best_of));
    }
    return rows;
  }
};

}  // namespace

// Wins, undos and matches added, removed or moved change the schedule's rows in
// place: after each the rows, their fonts and the standings are what the store
// says, the current match is in view, and what the window shows is what a
// fresh paint of it shows.
TEST_F(WindowScheduleRows, EveryStepShowsWhatAFreshWindowWould) {
  Ui& window = open_window();
  window.resize(900, 600);
  const FormWidgets form = form_of(window);
  QListWidget* schedule = form.schedule_list_widget;
  // Looks the id up when a step runs, not when the list of steps is built, so it sees the order
  // left by the earlier moves.
  const auto match_at = [this](std::size_t position) { return tournament_.schedule.at(position); };
  // The steps build on one another and their order matters. In a best of 3 two wins decide a
  // match, so the first two steps finish the first match 2-0 and the third finishes the next one
  // 0-2, which gives the undo a finished match to reopen.
  const std::vector<std::pair<std::string, std::function<void()>>> steps = {
      {"a game", [this] { service_->win(0); }},
      {"the match decided", [this] { service_->win(0); }},
      {"the next match decided", [this] { service_->win(1); service_->win(1); }},
      {"undone", [this] { service_->undo(); }},
      {"a match moved up", [this] { service_->move_match(12, 3); }},
      {"a match moved down", [this] { service_->move_match(3, 15); }},
      {"a match added", [this] { Match match; match.teams = {"t1", "t3"}; service_->add_match(match); }},
      {"a match removed", [&] { service_->delete_match(match_at(6)); }},
      {"many games", [this] { for (int game = 0; game < 12; ++game) service_->win(game % 2); }},
      {"a team renamed", [this] { Team team = tournament_.get_team("t3"); team.name = "Charlie Longer Name Here";
                                  service_->edit_team(team); }},
  };
  // Paints the complete window once, so that later steps repaint just what they changed and a
  // missed area keeps its old pixels.
  on_screen(window);
  for (const auto& [name, step] : steps) {
    SCOPED_TRACE(name);
    step();
    const QImage shown = on_screen(window);
    EXPECT_EQ(row_texts(schedule), expected_schedule());
    for (int row = 0; row < schedule->count(); ++row) {
      const Match& match = tournament_.match_record(match_at(static_cast<std::size_t>(row)));
      // The current row is bold and not struck out, even if its match is finished; another row is
      // struck out once its match is finished.
      EXPECT_EQ(schedule->item(row)->font().bold(), row == tournament_.current_match) << row;
      EXPECT_EQ(schedule->item(row)->font().strikeOut(), row != tournament_.current_match && match.finished) << row;
    }
    QStringList standings;
    for (const auto& [id, points] : tournament_.get_standings()) {
      standings << QString::fromStdString(tournament_.get_team(id).get_name() + ": " + std::to_string(points));
    }
    EXPECT_EQ(row_texts(form.standings_list_widget), standings);
    // With no match left to play the position can lie past the last row, where item() would return
    // null.
    if (tournament_.current_match < schedule->count()) {
      // The rectangle is in viewport coordinates, so this demands that the row is visible from top
      // to bottom and not cut off.
      const QRect current = schedule->visualItemRect(schedule->item(static_cast<int>(tournament_.current_match)));
      EXPECT_TRUE(current.top() >= 0 && current.bottom() < schedule->viewport()->height()) << tournament_.current_match;
    }
    // grab() renders the whole window anew, so a difference means that a change did not repaint
    // everything it affected.
    EXPECT_EQ(shown, window.grab().toImage());
  }
}
