/*
 * Asks a process to quit by setting its named event, or plays the end of a session to its
 * top-level windows. Every kind of request sets the same event; only the printed name differs.
 */
#include "quit_request.h"

#include <windows.h>

#include <vector>

#include "base/quit_event.h"

namespace {

struct ProcessWindows {
  DWORD process_id;
  std::vector<HWND> windows;
};

BOOL CALLBACK collect_window(HWND window, LPARAM found) {
  auto* of = reinterpret_cast<ProcessWindows*>(found);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == of->process_id) of->windows.push_back(window);
  // TRUE keeps the enumeration going, as one process may own several windows.
  return TRUE;
}

}  // namespace

bool request_quit(qint64 process_id, QuitRequest) {
  const HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, quit_event_name(static_cast<DWORD>(process_id)).c_str());
  // OpenEventW opens only an existing event, so a process that has made none gives false.
  if (event == nullptr) return false;
  const bool set = SetEvent(event);
  CloseHandle(event);
  return set;
}

std::string quit_request_name(QuitRequest request) {
  switch (request) {
    case QuitRequest::interrupt:
      return "the quit event (for an interrupt)";
    case QuitRequest::hang_up:
      return "the quit event (for a hang-up)";
    case QuitRequest::terminate:
      break;
  }
  return "the quit event";
}

bool end_session_of(qint64 process_id) {
  ProcessWindows found{static_cast<DWORD>(process_id), {}};
  EnumWindows(collect_window, reinterpret_cast<LPARAM>(&found));
  if (found.windows.empty()) return false;
  DWORD_PTR answer = 0;
  for (HWND window : found.windows) {
    SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, &answer);
  }
  // Starts after every window has had its query, whatever they answered. Each gets up to 60 s,
  // because the call returns only when the window's handler has finished, or on time-out or a
  // hang.
  for (HWND window : found.windows) {
    SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 60000, &answer);
  }
  const HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, found.process_id);
  if (process == nullptr) return true;  // it has ended by itself
  TerminateProcess(process, 1);
  CloseHandle(process);
  return true;
}
