/*
 * Drives a ChangingRowsList and a plain QListWidget through the same steps and compares what both
 * show, so the plain widget is the measure of right behaviour. The steps are data: a name and a
 * function on a QListWidget&, which fits both lists. fill() gives both the same start, and
 * on_screen() lets pending events run before it takes the pixels. A separate test records paint
 * events to show that a change to one row repaints that row alone.
 */
#include "ui/changing_rows_list.h"

#include "ui/changing_rows_delegate.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QListWidget>
#include <QPaintEvent>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

// What the window shows of a top-level widget: its backing store, painted bit
// by bit as changes come, not painted afresh.
QImage on_screen(QWidget& widget) {
  // Handling one event can post others, such as a layout that leads to a paint, so several rounds
  // run before the picture is taken.
  for (int round = 0; round < 5; ++round) QCoreApplication::processEvents();
  QImage shown = widget.screen()->grabWindow(widget.winId()).toImage();
  EXPECT_FALSE(shown.isNull());
  return shown;
}

// The regions the viewport of a list is asked to repaint.
class Repaints : public QObject {
 public:
  // Item views paint on their viewport, not on the view itself, so the filter has to sit there.
  explicit Repaints(QWidget* viewport) { viewport->installEventFilter(this); }
  QRegion all;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // Regions of several paint events are united, so a repaint split in parts counts as a whole.
    // Returning false below lets the viewport go on to paint as usual.
    if (event->type() == QEvent::Paint) all += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

// A step done the same way to a plain QListWidget and to a ChangingRowsList.
struct Step {
  const char* name;
  std::function<void(QListWidget&)> apply;
};

// GoogleTest finds this by argument-dependent lookup and prints the name, as a std::function has
// no readable form.
void PrintTo(const Step& step, std::ostream* out) { *out << step.name; }

// Starts from the list's own font, not the item's, so applying a step twice gives the same font
// and does not build on the first change.
QFont with(const QListWidget& list, const std::function<void(QFont&)>& change) {
  QFont font = list.font();
  change(font);
  return font;
}

void set_text(QListWidget& list, int row, const QString& text) { list.item(row)->setText(text); }

// Rows as the schedule and standings have them, many more than fit.
void fill(QListWidget& list) {
  // Both lists need the same size, rows and current row, since they are compared by pixel. Row 4,
  // the current one, reads "Team 4 vs Team 34, 0-0, BO3".
  list.resize(260, 200);
  for (int row = 0; row < 30; ++row) list.addItem(QString("Team %1 vs Team %2, 0-0, BO3").arg(row).arg(row + 30));
  list.setCurrentRow(4);
  list.show();
}

class ChangingRows : public ::testing::TestWithParam<Step> {};

}  // namespace

// After each step the list shows what a QListWidget shows, pixel for pixel, at
// the same scroll position with the same selection, and its rows stay the
// rows they were (no reset).
TEST_P(ChangingRows, ShowsWhatAListWidgetShows) {
  QListWidget plain;
  ChangingRowsList changing;
  // setItemDelegate does not take ownership; the list deletes the delegate because it is its
  // parent.
  changing.setItemDelegate(new ChangingRowsDelegate(&changing));
  fill(plain);
  fill(changing);
  // Made after the filling, so only resets caused by the steps are counted.
  QSignalSpy reset(changing.model(), &QAbstractItemModel::modelReset);
  // Unless both lists look alike before the step, a later difference would say nothing about the
  // step.
  ASSERT_EQ(on_screen(changing), on_screen(plain));

  // The second round applies the step to a list already changed. For "score" the replacement then
  // finds no "0-0" and sets the same text again, while "row_inserted_then_changed" adds one more
  // row.
  for (int repeat = 0; repeat < 2; ++repeat) {
    GetParam().apply(plain);
    GetParam().apply(changing);
    const QImage shown = on_screen(changing);
    EXPECT_EQ(shown, on_screen(plain)) << "after " << repeat + 1;
    // grab() renders the widget anew, so a difference here means that the partial repaints left
    // old pixels behind.
    EXPECT_EQ(shown, changing.grab().toImage()) << "a fresh paint differs, after " << repeat + 1;
    EXPECT_EQ(changing.verticalScrollBar()->value(), plain.verticalScrollBar()->value());
    EXPECT_EQ(changing.horizontalScrollBar()->maximum(), plain.horizontalScrollBar()->maximum());
    EXPECT_EQ(changing.currentRow(), plain.currentRow());
  }
  EXPECT_TRUE(reset.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    ChangingRowsList, ChangingRows,
    ::testing::Values(
        Step{"score", [](QListWidget& list) { set_text(list, 5, list.item(5)->text().replace("0-0", "1-0")); }},
        Step{"shorter_and_longer_texts",
             [](QListWidget& list) {
               set_text(list, 6, "A vs B, 1-0, BO3");
               set_text(list, 2, "Team 2 vs Team 32, 0-0, BO3 and more");
             }},
        Step{"widest_row_grows_then_shrinks",
             [](QListWidget& list) {
               // No events run between the two calls, so the widest row grows and shrinks before
               // the list is painted again.
               set_text(list, 3, "Alpha Squadron of the Northern Reaches vs Bravo Company, 2-1, BO5");
               set_text(list, 3, "Alpha vs Bravo, 2-1, BO5");
             }},
        Step{"rows_far_apart",
             [](QListWidget& list) {
               set_text(list, 0, "Team 0 vs Team 30, 2-0, BO3");
               set_text(list, 8, "Team 8 vs Team 38, 1-0, BO3");
             }},
        Step{"bold_and_struck",
             [](QListWidget& list) {
               list.item(5)->setFont(with(list, [](QFont& font) { font.setStrikeOut(true); }));
               list.item(6)->setFont(with(list, [](QFont& font) { font.setBold(true); }));
             }},
        Step{"taller_row",
             [](QListWidget& list) {
               // Twice the point size makes the row taller, so the rows below it have to move as
               // well and repainting row 1 alone would not do.
               list.item(1)->setFont(with(list, [](QFont& font) { font.setPointSizeF(font.pointSizeF() * 2); }));
             }},
        Step{"scrolled_down_then_changed",
             [](QListWidget& list) {
               // Scrolling first makes the place of a row in the viewport differ from its place in
               // the whole list, which a repaint of row 19 has to allow for.
               list.scrollToItem(list.item(20));
               set_text(list, 19, "Team 19 vs Team 49, 2-1, BO3");
             }},
        Step{"selection_moves", [](QListWidget& list) { list.setCurrentRow(list.currentRow() + 1); }},
        Step{"row_inserted_then_changed",
             [](QListWidget& list) {
               // The old row 2 becomes row 3, so the text set next must reach the row that has
               // just been pushed down.
               list.insertItem(2, "New vs Newer, 0-0, BO1");
               set_text(list, 3, "Changed after the insert, 0-0, BO1");
             }},
        Step{"row_removed_then_changed",
             [](QListWidget& list) {
               // takeItem hands the item over to the caller, so it must be deleted here. The old
               // row 2 is then row 1 and receives the new text.
               delete list.takeItem(1);
               set_text(list, 1, "Changed after the removal, 0-0, BO1");
             }},
        Step{"widest_row_hidden_then_another_shrinks",
             [](QListWidget& list) {
               set_text(list, 9, "Alpha Squadron of the Northern Reaches vs Bravo Company, 2-1, BO5");
               set_text(list, 10, "Alpha Squadron of the Northern Reaches vs Bravo, 2-1, BO5");
               // Row 9 keeps its long text but is hidden, which leaves row 10 as the widest one
               // showing. When row 10 shrinks, the width must come from the visible rows and not
               // from row 9.
               list.setRowHidden(9, true);
               QCoreApplication::processEvents();  // laid out without it
               set_text(list, 10, "A vs B, 2-1, BO5");
             }},
        Step{"row_moved",
             [](QListWidget& list) {
               QListWidgetItem* row = list.takeItem(7);
               // The same item goes back in, so nothing is deleted. The old rows 1 to 6 move down
               // by one, and row 7, changed next, is the old row 6.
               list.insertItem(1, row);
               set_text(list, 7, "Changed after the move, 0-0, BO1");
             }}),
    [](const auto& info) { return std::string(info.param.name); });

// A row whose size stays repaints alone; the list's layout is kept.
TEST(ChangingRowsList, AChangedRowRepaintsAlone) {
  ChangingRowsList list;
  fill(list);
  // Lets the first full paint happen before the recorder is installed, or that paint would be
  // counted too.
  on_screen(list);
  Repaints repaints(list.viewport());

  set_text(list, 5, "Team 5 vs Team 35, 1-0, BO3");
  on_screen(list);

  // The item's rectangle can reach beyond the viewport, while paint regions are clipped to it, so
  // the expected region is cut to the viewport as well.
  EXPECT_EQ(repaints.all, QRegion(list.visualItemRect(list.item(5))).intersected(list.viewport()->rect()));
}
