#pragma once

#include <QString>

class QStatusBar;

// While a command waits on the network on the GUI thread: the wait cursor and a
// status-bar message, both taken back when the indicator goes out of scope, also
// when the command fails.
class BusyIndicator {
 public:
  BusyIndicator(QStatusBar* status_bar, const QString& message);
  ~BusyIndicator();
  BusyIndicator(const BusyIndicator&) = delete;
  BusyIndicator& operator=(const BusyIndicator&) = delete;

 private:
  QStatusBar* status_bar_;
};
