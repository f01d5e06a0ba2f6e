#include "program/quit_signals.h"

#include <QCoreApplication>
#include <QWinEventNotifier>

#include <windows.h>

#include <stdexcept>
#include <thread>

#include "base/quit_event.h"

namespace {

HANDLE quit_event = nullptr;
// Set once main's tail has saved. Never closed: a console handler may still be
// waiting on it when the process ends.
HANDLE saved_event = nullptr;
HWND quit_window = nullptr;
std::thread window_thread;
const wchar_t kQuitWindowClass[] = L"ZentrelQuit";
const wchar_t kSavingReason[] = L"Zentrel is saving the tournament";
const UINT kStopWindow = WM_APP + 1;
// Long enough for the last label pass and the recovery copy on a slow disk;
// the system (or the user) ends the process after this anyway.
const DWORD kSaveWaitMs = 30000;

// The process may be ended as soon as the caller returns: ask for the clean end
// and wait until main's tail has saved.
void end_cleanly_and_wait() {
  SetEvent(quit_event);
  WaitForSingleObject(saved_event, kSaveWaitMs);
}

// Runs on a thread of its own. Ctrl+C and Ctrl+Break only set the event; for the
// console closed, log-off and shut-down the system ends the process when this
// returns, so it waits for the save first.
BOOL WINAPI on_console_event(DWORD kind) {
  switch (kind) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      SetEvent(quit_event);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      end_cleanly_and_wait();
      return TRUE;
    default:
      return FALSE;
  }
}

// WM_CLOSE reaches every top-level window of a process (QProcess::terminate(),
// taskkill without /f), also one never shown: an instance without a window of
// its own (offscreen) is asked to quit the same way. The session's end may end
// the process once WM_ENDSESSION returns, so the session waits, with the reason
// shown, until the clean end has saved.
LRESULT CALLBACK on_window_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      SetEvent(quit_event);
      return 0;
    case WM_QUERYENDSESSION:
      ShutdownBlockReasonCreate(window, kSavingReason);
      return TRUE;
    case WM_ENDSESSION:
      if (wparam) end_cleanly_and_wait();
      ShutdownBlockReasonDestroy(window);
      return 0;
    case kStopWindow:
      DestroyWindow(window);
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

HWND make_quit_window() {
  WNDCLASSW type{};
  type.lpfnWndProc = on_window_message;
  type.hInstance = GetModuleHandleW(nullptr);
  type.lpszClassName = kQuitWindowClass;
  RegisterClassW(&type);
  return CreateWindowExW(0, kQuitWindowClass, L"Zentrel", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                         type.hInstance, nullptr);
}

// The hidden window lives on a thread of its own: WM_ENDSESSION blocks there
// while the GUI thread runs the clean end.
void run_quit_window(HANDLE made) {
  quit_window = make_quit_window();
  SetEvent(made);
  if (quit_window == nullptr) return;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace

QuitSignals::QuitSignals(std::function<void()> quit, QObject* parent) : QObject(parent), quit_(std::move(quit)) {
  quit_event = CreateEventW(nullptr, TRUE, FALSE, quit_event_name(GetCurrentProcessId()).c_str());
  if (quit_event == nullptr) throw std::runtime_error("no event for the quit signals");
  if (saved_event == nullptr) saved_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (saved_event == nullptr) throw std::runtime_error("no event for the quit signals");
  ResetEvent(saved_event);
  auto* notifier = new QWinEventNotifier(quit_event, this);
  connect(notifier, &QWinEventNotifier::activated, this, [this] { on_readable(); });
  notifier_ = notifier;
  SetConsoleCtrlHandler(on_console_event, TRUE);
  const HANDLE made = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  window_thread = std::thread(run_quit_window, made);
  WaitForSingleObject(made, INFINITE);
  CloseHandle(made);
}

QuitSignals::~QuitSignals() {
  saved();
  SetConsoleCtrlHandler(on_console_event, FALSE);
  if (quit_window) PostMessageW(quit_window, kStopWindow, 0, 0);
  window_thread.join();
  quit_window = nullptr;
  delete notifier_;
  CloseHandle(quit_event);
  quit_event = nullptr;
}

void QuitSignals::saved() { SetEvent(saved_event); }

void QuitSignals::on_readable() {
  ResetEvent(quit_event);
  quit_();
}
