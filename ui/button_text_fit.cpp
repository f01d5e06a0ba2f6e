#include "ui/button_text_fit.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

// Below this a single line is not shrunk further: breaking it reads better.
constexpr qreal kSmallestOneLineSize = 10.0;
constexpr qreal kSmallestSize = 8.0;
constexpr qreal kSizeStep = 0.5;

struct Room {
  qreal width;
  qreal height;
};

// Where the button draws its label, after its border and padding.
Room room_for_text(const QPushButton* button) {
  QStyleOptionButton option;
  option.initFrom(button);
  const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
  return {static_cast<qreal>(contents.width()), static_cast<qreal>(contents.height())};
}

// The words of `text` as lines no wider than the room, or nothing when a line
// cannot fit (too many lines, or a word wider than the room).
QString broken_to_fit(const QString& text, const QFontMetricsF& metrics, const Room& room) {
  QStringList lines;
  for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) {
    const QString longer = lines.isEmpty() ? word : lines.back() + ' ' + word;
    if (!lines.isEmpty() && metrics.horizontalAdvance(longer) <= room.width) {
      lines.back() = longer;
    } else {
      if (metrics.horizontalAdvance(word) > room.width) return {};
      lines << word;
    }
  }
  if (lines.size() * metrics.lineSpacing() > room.height) return {};
  return lines.join('\n');
}

}  // namespace

ButtonTextFit::ButtonTextFit(QPushButton* button)
    : QObject(button), button_(button), text_(button->text()) {
  button_->ensurePolished();  // the window's style sheet sets the form's size
  form_point_size_ = button_->font().pointSizeF();
  button_->installEventFilter(this);
}

void ButtonTextFit::set_text(const QString& text) {
  text_ = text;
  fit();
}

bool ButtonTextFit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == button_ && event->type() == QEvent::Resize) fit();
  return QObject::eventFilter(watched, event);
}

void ButtonTextFit::fit() {
  if (fitting_) return;
  fitting_ = true;
  const Room room = room_for_text(button_);
  QFont font = button_->font();
  auto metrics_at = [&font](qreal size) {
    font.setPointSizeF(size);
    return QFontMetricsF(font);
  };
  qreal chosen_size = kSmallestSize;
  QString shown;
  for (qreal size = form_point_size_; size >= kSmallestOneLineSize && shown.isEmpty(); size -= kSizeStep) {
    if (metrics_at(size).horizontalAdvance(text_) <= room.width) {
      chosen_size = size;
      shown = text_;
    }
  }
  for (qreal size = form_point_size_; size >= kSmallestSize && shown.isEmpty(); size -= kSizeStep) {
    shown = broken_to_fit(text_, metrics_at(size), room);
    if (!shown.isEmpty()) chosen_size = size;
  }
  if (shown.isEmpty()) shown = text_;
  const QString size_rule = chosen_size == form_point_size_ ? QString() : QString("font-size: %1pt;").arg(chosen_size);
  if (button_->styleSheet() != size_rule) button_->setStyleSheet(size_rule);
  button_->setText(shown);
  fitting_ = false;
}
