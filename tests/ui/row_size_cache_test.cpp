#include "ui/row_size_cache.h"

#include <QFont>
#include <QListWidget>

#include <gtest/gtest.h>

namespace {

// The size the standard delegate gives the row as it is now.
QSize standard_size(QListWidget& list, int row) {
  QStyledItemDelegate standard;
  QStyleOptionViewItem option;
  option.initFrom(&list);
  return standard.sizeHint(option, list.model()->index(row, 0));
}

QSize cached_size(QListWidget& list, int row) {
  QStyleOptionViewItem option;
  option.initFrom(&list);
  return list.itemDelegate()->sizeHint(option, list.model()->index(row, 0));
}

}  // namespace

// A row keeps the standard size through every change of its text and font, the
// ones remembered from before included.
TEST(RowSizeCache, SizeFollowsTheRowsTextAndFont) {
  QListWidget list;
  list.setItemDelegate(new RowSizeCache(&list));
  list.addItem("A vs B, 0-0, BO3");
  QListWidgetItem* row = list.item(0);
  QFont bold = list.font();
  bold.setBold(true);
  QFont struck = list.font();
  struck.setStrikeOut(true);
  QFont large = list.font();
  large.setPointSizeF(large.pointSizeF() * 3);
  const std::vector<std::pair<QString, QFont>> steps = {
      {"A vs B, 0-0, BO3", list.font()},
      {"Alpha Squadron of the North vs Bravo, 1-0, BO3", list.font()},
      {"Alpha Squadron of the North vs Bravo, 1-0, BO3", bold},
      {"Alpha Squadron of the North vs Bravo, 1-0, BO3", struck},
      {"Alpha Squadron of the North vs Bravo, 1-0, BO3", large},
      {"A vs B, 0-0, BO3", list.font()},
      {"A vs B, 0-0, BO3", large},
  };
  for (const auto& [text, font] : steps) {
    row->setText(text);
    row->setFont(font);
    EXPECT_EQ(cached_size(list, 0), standard_size(list, 0)) << text.toStdString() << " in " << font.key().toStdString();
  }
}

// A size set on the row itself wins, as with the standard delegate.
TEST(RowSizeCache, SizeSetOnTheRowWins) {
  QListWidget list;
  list.setItemDelegate(new RowSizeCache(&list));
  list.addItem("A vs B");
  list.item(0)->setSizeHint(QSize(123, 45));
  EXPECT_EQ(cached_size(list, 0), QSize(123, 45));
}
