#include "program/quit_signals.h"

#include <QCoreApplication>
#include <QWinEventNotifier>

#include <windows.h>

#include <stdexcept>

#include "base/quit_event.h"

namespace {

HANDLE quit_event = nullptr;

// Runs on a thread of its own: it only sets the event the event loop waits on.
BOOL WINAPI on_console_event(DWORD kind) {
  switch (kind) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      SetEvent(quit_event);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

QuitSignals::QuitSignals(std::function<void()> quit, QObject* parent) : QObject(parent), quit_(std::move(quit)) {
  quit_event = CreateEventW(nullptr, TRUE, FALSE, quit_event_name(GetCurrentProcessId()).c_str());
  if (quit_event == nullptr) throw std::runtime_error("no event for the quit signals");
  auto* notifier = new QWinEventNotifier(quit_event, this);
  connect(notifier, &QWinEventNotifier::activated, this, [this] { on_readable(); });
  notifier_ = notifier;
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

QuitSignals::~QuitSignals() {
  SetConsoleCtrlHandler(on_console_event, FALSE);
  delete notifier_;
  CloseHandle(quit_event);
  quit_event = nullptr;
}

void QuitSignals::on_readable() {
  ResetEvent(quit_event);
  quit_();
}
