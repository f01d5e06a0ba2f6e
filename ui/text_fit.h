#pragma once

#include <QObject>
#include <QString>

class QEvent;
class QWidget;

// Keeps the whole text of a push button or a label readable: the form's font
// size when the text fits on one line; else the largest smaller size that fits
// it on one line (down to a floor), or broken between words over several lines;
// fitted again whenever the widget changes size. A single word wider than the
// widget at the smallest size is the only text that can still be cut.
//
// The size goes into the widget's own style sheet, which wins over the window's
// (the form sets the sizes of the win buttons and side labels there).
class TextFit : public QObject {
 public:
  // `widget` is a QPushButton or a QLabel; the fit is its child.
  explicit TextFit(QWidget* widget);

  void set_text(const QString& text);
  // The text as given, before any line breaks the fit put in.
  const QString& text() const { return text_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fit();
  void show(const QString& shown);

  QWidget* widget_;
  QString text_;
  qreal form_point_size_;  // the size the form gives the widget
  bool fitting_ = false;   // a new font can resize the widget, which asks for a fit again
};
