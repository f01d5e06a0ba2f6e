#include "ui/row_size_cache.h"

namespace {

// Far more than two lists show; past it the sizes are simply measured again.
constexpr int kMostSizes = 8192;

}  // namespace

// The key holds everything of the resolved option that the size depends on for a
// plain text row: the text, the font, the features and the decoration's size.
QSize RowSizeCache::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (index.data(Qt::SizeHintRole).isValid()) return QStyledItemDelegate::sizeHint(option, index);
  QStyleOptionViewItem resolved = option;
  initStyleOption(&resolved, index);
  const QString key = resolved.text + QChar(0) + resolved.font.key() + QChar(0) +
                      QString::number(static_cast<int>(resolved.features)) + QChar(0) +
                      QString::number(resolved.decorationSize.width()) + 'x' +
                      QString::number(resolved.decorationSize.height()) + QChar(0) +
                      QString::number(resolved.rect.width()) + QChar(0) +
                      QString::number(static_cast<int>(resolved.direction));
  const auto known = sizes_.constFind(key);
  if (known != sizes_.constEnd()) return *known;
  const QSize size = QStyledItemDelegate::sizeHint(option, index);
  if (sizes_.size() >= kMostSizes) sizes_.clear();
  sizes_.insert(key, size);
  return size;
}
