#pragma once

#include <QObject>
#include <QString>

class QEvent;
class QPushButton;

// Keeps the whole text of a push button readable: the form's font size when the
// text fits on one line; else the largest smaller size that fits it on one line
// (down to a floor), or broken between words over several lines; fitted again
// whenever the button changes size. A single word wider than the button at the
// smallest size is the only text that can still be cut.
//
// The size goes into the button's own style sheet, which wins over the window's
// (the form sets the win buttons' size there).
class ButtonTextFit : public QObject {
 public:
  explicit ButtonTextFit(QPushButton* button);  // a child of the button

  void set_text(const QString& text);
  // The text as given, before any line breaks the fit put in.
  const QString& text() const { return text_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fit();

  QPushButton* button_;
  QString text_;
  qreal form_point_size_;  // the size the form gives the button
  bool fitting_ = false;   // a new font can resize the button, which asks for a fit again
};
