#include "window_fixture.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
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
  explicit ListWatch(QListWidget* list)
      : list_(list),
        rows_(rows_of(list)),
        reset_(list->model(), &QAbstractItemModel::modelReset),
        inserted_(list->model(), &QAbstractItemModel::rowsInserted),
        removed_(list->model(), &QAbstractItemModel::rowsRemoved),
        changed_(list->model(), &QAbstractItemModel::dataChanged) {}

  // The same row objects, and none added, removed or reset.
  bool kept_rows() const {
    return rows_of(list_) == rows_ && reset_.isEmpty() && inserted_.isEmpty() && removed_.isEmpty();
  }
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

  window.on_team1win_click();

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

void PrintTo(const Away& away, std::ostream* out) { *out << away.name; }

class OutOfSight : public WindowRepaint, public ::testing::WithParamInterface<Away> {};

}  // namespace

TEST_P(OutOfSight, RedrawsNothingAndCatchesUpOnceShown) {
  Ui& window = open_window();
  const FormWidgets form = form_of(window);
  GetParam().leave(window);
  const auto lists = watch(form);

  window.on_team1win_click();
  window.on_team2win_click();

  for (const ListWatch* list : {&lists->teams, &lists->matches, &lists->schedule, &lists->standings}) {
    EXPECT_TRUE(list->untouched()) << list->name().toStdString();
  }
  EXPECT_EQ(form.team1_win_button->text(), "Alpha Win");
  EXPECT_EQ(form.team2_score_label->text(), "0");
  // The labels do not wait for the window.
  EXPECT_EQ(label_file("current-match-scores-horizontal.txt"), "0 - 1");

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
