/*
 * Sets the wait cursor, message and optional Cancel button in the constructor and takes them back
 * in the destructor.
 */
#include "ui/busy_indicator.h"

#include <QApplication>
#include <QPushButton>
#include <QStatusBar>

#include <utility>

BusyIndicator::BusyIndicator(QStatusBar* status_bar, const QString& message, std::function<void()> cancel)
    : status_bar_(status_bar) {
  // Qt stacks override cursors, so each one set needs exactly one restore, which the destructor
  // makes.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  status_bar_->showMessage(message);
  if (cancel) {
    cancel_button_ = new QPushButton("Cancel", status_bar_);
    cancel_button_->setObjectName("busy_cancel_button");
    QObject::connect(cancel_button_, &QPushButton::clicked, cancel_button_,
                     [button = cancel_button_, cancel = std::move(cancel)] {
                       button->setEnabled(false);  // once is enough
                       cancel();
                     });
    status_bar_->addPermanentWidget(cancel_button_);
  }
}

BusyIndicator::~BusyIndicator() {
  if (cancel_button_) {
    // Qt only takes the widget out of the bar here; deleting it is a separate step.
    status_bar_->removeWidget(cancel_button_);
    // The indicator may go inside the button's own click.
    cancel_button_->deleteLater();
  }
  status_bar_->clearMessage();
  QApplication::restoreOverrideCursor();
}
