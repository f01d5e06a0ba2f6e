#pragma once

#include <QString>

#include <functional>

class QPushButton;
class QStatusBar;

// While a command waits on the network: the wait cursor and a status-bar
// message, both taken back when the indicator goes away, also when the command
// fails. Given a cancel action, the status bar also offers a "Cancel" button
// that runs it.
class BusyIndicator {
 public:
  BusyIndicator(QStatusBar* status_bar, const QString& message, std::function<void()> cancel = nullptr);
  ~BusyIndicator();
  BusyIndicator(const BusyIndicator&) = delete;
  BusyIndicator& operator=(const BusyIndicator&) = delete;

 private:
  QStatusBar* status_bar_;
  QPushButton* cancel_button_ = nullptr;  // owned by the status bar while shown
};
