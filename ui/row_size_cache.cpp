/*
 * Answers size hints from a hash keyed by the row's resolved style option, and measures through
 * the standard delegate only on a miss.
 */
#include "ui/row_size_cache.h"

namespace {

// Far more than two lists show; past it the sizes are simply measured again.
constexpr int kMostSizes = 8192;

}  // namespace

bool RowSizeCache::Key::operator==(const Key& other) const {
  return text == other.text && font == other.font && features == other.features && decoration == other.decoration &&
         width == other.width && direction == other.direction;
}

// Decoration size and direction are left out: keys that differ only there collide, and operator==
// tells them apart.
uint qHash(const RowSizeCache::Key& key, uint seed) noexcept {
  return qHash(key.text, seed) ^ qHash(key.font, seed) ^ static_cast<uint>(key.features) ^
         static_cast<uint>(key.width << 8);
}

QSize RowSizeCache::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // The key does not hold an explicit size hint, so a row that has one bypasses the cache.
  if (index.data(Qt::SizeHintRole).isValid()) return QStyledItemDelegate::sizeHint(option, index);
  QStyleOptionViewItem resolved = option;
  initStyleOption(&resolved, index);
  Key key{resolved.text,           resolved.font, static_cast<int>(resolved.features), resolved.decorationSize,
          resolved.rect.width(), static_cast<int>(resolved.direction)};
  const auto known = sizes_.constFind(key);
  if (known != sizes_.constEnd()) return *known;
  const QSize size = QStyledItemDelegate::sizeHint(option, index);
  // With 8192 sizes stored, the whole table is emptied before the new one goes in.
  if (sizes_.size() >= kMostSizes) sizes_.clear();
  sizes_.insert(std::move(key), size);
  return size;
}
