#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP end the run as Exit does. The handler only writes
// the signal's number to a pipe; the event loop reads it and calls `quit` on the
// GUI thread, where a clean end may wait for label passes and the recovery file.
// One per process; the previous handlers are put back when it is destroyed.
class QuitSignals : public QObject {
  Q_OBJECT

 public:
  explicit QuitSignals(std::function<void()> quit, QObject* parent = nullptr);
  ~QuitSignals() override;

 private:
  void on_readable();

  std::function<void()> quit_;
  QSocketNotifier* notifier_ = nullptr;
};
