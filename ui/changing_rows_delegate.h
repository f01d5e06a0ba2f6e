#pragma once

#include <QRegion>

#include "ui/row_size_cache.h"

class QAbstractItemView;

// The delegate of a list whose rows change often (the schedule, the
// standings): sizes as RowSizeCache, and paints only the rows the repaint
// reaches. A list view asks its delegate to paint every row of the bounding
// rectangle of what went stale, so two changed rows far apart (the match that
// ended and the new current one, a team climbing the standings) had every row
// between them laid out and drawn again only to be clipped away.
class ChangingRowsDelegate : public RowSizeCache {
 public:
  explicit ChangingRowsDelegate(QAbstractItemView* view);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* viewport_;
  // What the viewport's paint event under way repaints, in its coordinates.
  QRegion repainting_;
};
