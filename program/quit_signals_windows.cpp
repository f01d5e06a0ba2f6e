#include "program/quit_signals.h"

#include <QCoreApplication>
#include <QWinEventNotifier>

#include <windows.h>

#include <stdexcept>

#include "base/quit_event.h"

namespace {

HANDLE quit_event = nullptr;
HWND quit_window = nullptr;
const wchar_t kQuitWindowClass[] = L"ZentrelQuit";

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

// WM_CLOSE reaches every top-level window of a process (QProcess::terminate(),
// taskkill without /f), also one never shown: an instance without a window of
// its own (offscreen) is asked to quit the same way. The session's end sets the
// event too.
LRESULT CALLBACK on_window_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      SetEvent(quit_event);
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      if (wparam) SetEvent(quit_event);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

// On the thread that runs the event loop, which delivers its window messages.
HWND make_quit_window() {
  WNDCLASSW type{};
  type.lpfnWndProc = on_window_message;
  type.hInstance = GetModuleHandleW(nullptr);
  type.lpszClassName = kQuitWindowClass;
  RegisterClassW(&type);
  return CreateWindowExW(0, kQuitWindowClass, L"Zentrel", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                         type.hInstance, nullptr);
}

}  // namespace

QuitSignals::QuitSignals(std::function<void()> quit, QObject* parent) : QObject(parent), quit_(std::move(quit)) {
  quit_event = CreateEventW(nullptr, TRUE, FALSE, quit_event_name(GetCurrentProcessId()).c_str());
  if (quit_event == nullptr) throw std::runtime_error("no event for the quit signals");
  auto* notifier = new QWinEventNotifier(quit_event, this);
  connect(notifier, &QWinEventNotifier::activated, this, [this] { on_readable(); });
  notifier_ = notifier;
  SetConsoleCtrlHandler(on_console_event, TRUE);
  quit_window = make_quit_window();
}

QuitSignals::~QuitSignals() {
  SetConsoleCtrlHandler(on_console_event, FALSE);
  if (quit_window) DestroyWindow(quit_window);
  quit_window = nullptr;
  delete notifier_;
  CloseHandle(quit_event);
  quit_event = nullptr;
}

void QuitSignals::on_readable() {
  ResetEvent(quit_event);
  quit_();
}
