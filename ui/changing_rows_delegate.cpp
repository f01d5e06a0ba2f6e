#include "ui/changing_rows_delegate.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

ChangingRowsDelegate::ChangingRowsDelegate(QAbstractItemView* view) : RowSizeCache(view), viewport_(view->viewport()) {
  viewport_->installEventFilter(this);
}

// Seen before the view's own paint handler, which calls paint() for its rows.
bool ChangingRowsDelegate::eventFilter(QObject* watched, QEvent* event) {
  if (watched == viewport_ && event->type() == QEvent::Paint) {
    repainting_ = static_cast<QPaintEvent*>(event)->region();
  }
  return RowSizeCache::eventFilter(watched, event);
}

// Every pixel of a row outside the repainted region would be clipped: drawing
// it changes nothing on screen. Painting anywhere else (a drag picture) draws all.
void ChangingRowsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  if (painter->device() == viewport_ && !repainting_.intersects(option.rect)) return;
  RowSizeCache::paint(painter, option, index);
}
