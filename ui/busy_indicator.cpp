#include "ui/busy_indicator.h"

#include <QApplication>
#include <QStatusBar>

BusyIndicator::BusyIndicator(QStatusBar* status_bar, const QString& message) : status_bar_(status_bar) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  status_bar_->showMessage(message);
  // The event loop does not run until the requests end: paint the message now.
  status_bar_->repaint();
}

BusyIndicator::~BusyIndicator() {
  status_bar_->clearMessage();
  QApplication::restoreOverrideCursor();
}
