#pragma once

#include <QFont>
#include <QHash>
#include <QSize>
#include <QString>
#include <QStyledItemDelegate>

// The item delegate of a list whose rows change often (the schedule, the
// standings): draws as the standard delegate does and remembers each row's size
// by its text and font. A list without uniform row sizes lays out every row
// again after any row changed, asking each row's size, and asks again for every
// row it paints; laying out the same text each time was most of a win's cost in
// the window at 256 matches.
class RowSizeCache : public QStyledItemDelegate {
 public:
  explicit RowSizeCache(QObject* parent) : QStyledItemDelegate(parent) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // What a plain text row's size depends on, of the option resolved for the row.
  struct Key {
    QString text;
    QFont font;
    int features;
    QSize decoration;
    int width;  // matters only to wrapped text
    int direction;
    bool operator==(const Key& other) const;
  };

 private:
  mutable QHash<Key, QSize> sizes_;
};

uint qHash(const RowSizeCache::Key& key, uint seed = 0) noexcept;
