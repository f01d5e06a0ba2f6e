#pragma once

#include <string>

// Windows: the named event that asks the process `process_id` to quit the clean
// way (as SIGTERM does on POSIX), for a Zentrel with or without a window.
inline std::wstring quit_event_name(unsigned long process_id) {
  return L"Local\\zentrel-quit-" + std::to_wstring(process_id);
}
