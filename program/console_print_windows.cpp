#include "program/console_print.h"

#include <windows.h>

#include <iostream>

#include "base/wide_text.h"

namespace {

bool leads_somewhere(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void console_print(const std::string& text, ConsoleStream stream) {
  const bool output = stream == ConsoleStream::output;
  if (leads_somewhere(output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE)) {
    (output ? std::cout : std::cerr) << text << std::flush;
    return;
  }
  // Denied when the process has a console already (Wine gives a window program
  // its parent's): that one serves as well. The C runtime's streams cannot be
  // pointed at it afterwards, so the text goes to the console itself.
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED) return;
  const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return;
  const std::wstring wide = wide_text(text);
  DWORD written = 0;
  WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  CloseHandle(console);
}
