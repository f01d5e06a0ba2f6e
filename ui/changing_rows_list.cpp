#include "ui/changing_rows_list.h"

#include <QAbstractItemDelegate>

#include <algorithm>

void ChangingRowsList::doItemsLayout() {
  QListWidget::doItemsLayout();
  laid_out_.clear();
  widest_ = 0;
  if (!laid_out_by_row_sizes()) return;
  laid_out_.reserve(static_cast<std::size_t>(count()));
  for (int row = 0; row < count(); ++row) {
    // A hidden row takes no part in the layout: the widest row is not known here.
    if (isRowHidden(row)) {
      laid_out_.clear();
      return;
    }
    laid_out_.push_back(row_size(row));
    widest_ = std::max(widest_, laid_out_.back().width());
  }
}

void ChangingRowsList::dataChanged(const QModelIndex& top_left, const QModelIndex& bottom_right,
                                   const QVector<int>& roles) {
  if (top_left.isValid() && top_left == bottom_right && top_left.column() == 0 && keeps_layout(top_left.row())) {
    // QListView adds only the new layout to this; the row's repaint, an open
    // editor and accessibility stay.
    QAbstractItemView::dataChanged(top_left, bottom_right, roles);
    return;
  }
  QListWidget::dataChanged(top_left, bottom_right, roles);
}

bool ChangingRowsList::laid_out_by_row_sizes() const {
  return viewMode() == ListMode && flow() == TopToBottom && !isWrapping() && !wordWrap() && !uniformItemSizes() &&
         !gridSize().isValid() && layoutMode() == SinglePass;
}

// The row's new size is kept as laid out when the layout would come out the same.
bool ChangingRowsList::keeps_layout(int row) {
  const auto position = static_cast<std::size_t>(row);
  if (!laid_out_by_row_sizes() || laid_out_.size() != static_cast<std::size_t>(count()) ||
      position >= laid_out_.size()) {
    return false;
  }
  const QSize size = row_size(row);
  if (size.height() != laid_out_[position].height()) return false;
  if (size.width() != laid_out_[position].width()) {
    int widest = size.width();
    for (std::size_t other = 0; other < laid_out_.size(); ++other) {
      if (other != position) widest = std::max(widest, laid_out_[other].width());
    }
    if (widest != widest_) return false;
    laid_out_[position] = size;
  }
  return true;
}

QSize ChangingRowsList::row_size(int row) const {
  const QModelIndex index = model()->index(row, 0);
  return itemDelegate(index)->sizeHint(viewOptions(), index);
}
