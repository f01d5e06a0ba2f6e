#pragma once

#include <QObject>

#include <functional>

// SIGTERM, SIGINT and SIGHUP end the run as Exit does. The handler only writes
// the signal's number to a pipe; the event loop reads it and calls `quit` on the
// GUI thread, where a clean end may wait for label passes and the recovery file.
// One per process; the previous handlers are put back when it is destroyed.
//
// On Windows the console's events (Ctrl+C, its window closed, log-off, shut-down),
// WM_CLOSE and the session's end sent to a hidden window of its own, and the
// named event of base/quit_event.h set the event the loop waits on, so another
// process can end an instance that shows no window the same clean way. The
// session's end (log-off, shut-down) and a closed console end the process once
// their handler returns: those handlers wait, bounded, until saved() is called
// (the session shows "Zentrel is saving the tournament" meanwhile).
class QuitSignals : public QObject {
  Q_OBJECT

 public:
  explicit QuitSignals(std::function<void()> quit, QObject* parent = nullptr);
  ~QuitSignals() override;

  // The clean end has saved everything: a session's end waiting for it may go on.
  // Also done by the destructor. Nothing to do on POSIX.
  void saved();

 private:
  void on_readable();

  std::function<void()> quit_;
  QObject* notifier_ = nullptr;
};
