#include "ui/text_fit.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>

#include <stdexcept>

namespace {

// Below this a single line is not shrunk further: breaking it reads better.
constexpr qreal kSmallestOneLineSize = 10.0;
constexpr qreal kSmallestSize = 8.0;
constexpr qreal kSizeStep = 0.5;

struct Room {
  qreal width;
  qreal height;
};

// Where the widget draws its text: a button inside its border and padding, a
// label inside its frame and margin.
Room room_for_text(const QWidget* widget) {
  QRect contents;
  if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
    QStyleOptionButton option;
    option.initFrom(button);
    contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
  } else {
    const auto* label = qobject_cast<const QLabel*>(widget);
    contents = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
  }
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

TextFit::TextFit(QWidget* widget) : QObject(widget), widget_(widget) {
  if (!qobject_cast<QPushButton*>(widget) && !qobject_cast<QLabel*>(widget)) {
    throw std::invalid_argument("TextFit fits the text of a push button or a label only.");
  }
  widget_->ensurePolished();  // the window's style sheet sets the form's size
  form_point_size_ = widget_->font().pointSizeF();
  widget_->installEventFilter(this);
}

// The same text again needs no new fit: a new size refits it on its own.
void TextFit::set_text(const QString& text) {
  if (!text_.isNull() && text == text_) return;
  text_ = text;
  fit();
}

bool TextFit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == widget_ && event->type() == QEvent::Resize && !text_.isNull()) fit();
  return QObject::eventFilter(watched, event);
}

void TextFit::fit() {
  if (fitting_) return;
  fitting_ = true;
  const Room room = room_for_text(widget_);
  QFont font = widget_->font();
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
  if (widget_->styleSheet() != size_rule) widget_->setStyleSheet(size_rule);
  show(shown);
  fitting_ = false;
}

void TextFit::show(const QString& shown) {
  if (auto* button = qobject_cast<QPushButton*>(widget_)) {
    button->setText(shown);
  } else {
    qobject_cast<QLabel*>(widget_)->setText(shown);
  }
}
