#include "quit_request.h"

#include <windows.h>

#include "base/quit_event.h"

bool request_quit(qint64 process_id, QuitRequest) {
  const HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, quit_event_name(static_cast<DWORD>(process_id)).c_str());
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
