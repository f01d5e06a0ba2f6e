#pragma once

#include <QHash>
#include <QSize>
#include <QString>
#include <QStyledItemDelegate>

// The item delegate of a list whose rows change often (the schedule, the
// standings): draws as the standard delegate does and remembers each row's size
// by its text and font. A list without uniform row sizes asks every row's size
// on each layout and again for every row it paints; laying out the same text
// again each time was most of a win's cost in the window at 256 matches.
class RowSizeCache : public QStyledItemDelegate {
 public:
  explicit RowSizeCache(QObject* parent) : QStyledItemDelegate(parent) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  mutable QHash<QString, QSize> sizes_;
};
