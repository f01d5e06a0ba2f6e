/*
 * Gives the calling process a fresh console, runs the program with null standard handles, and
 * reads back what the console's screen shows. A process can have just one console, so the current
 * one is freed first.
 */
#include "console_run.h"

#include <QDir>

#include <windows.h>

#include <vector>

namespace {

// What the console shows, down to the cursor's row, each row without its
// trailing blanks.
std::string console_text() {
  // CONOUT$ opens the attached console's active screen whatever the standard handles are.
  const HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (screen == INVALID_HANDLE_VALUE) return "";
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(screen, &info);
  std::vector<wchar_t> row(info.dwSize.X);
  QString text;
  for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
    DWORD read = 0;
    ReadConsoleOutputCharacterW(screen, row.data(), static_cast<DWORD>(row.size()), COORD{0, y}, &read);
    while (read > 0 && row[read - 1] == L' ') --read;
    // The screen buffer stores cells without line ends, so each row gets its own.
    text += QString::fromWCharArray(row.data(), static_cast<int>(read)) + "\n";
  }
  CloseHandle(screen);
  return text.toStdString();
}

}  // namespace

std::optional<std::string> run_from_a_console(const QString& program, const QStringList& arguments) {
  const DWORD kinds[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  HANDLE saved[3];
  // Changing consoles can replace these handles, so they are saved first and restored on every
  // path.
  for (int i = 0; i < 3; ++i) saved[i] = GetStdHandle(kinds[i]);
  FreeConsole();
  std::optional<std::string> shown;
  if (AllocConsole()) {
    QString line = "\"" + QDir::toNativeSeparators(program) + "\"";
    for (const QString& argument : arguments) line += " " + argument;
    // CreateProcessW may write into the command line, so it needs a modifiable buffer.
    std::wstring command = line.toStdWString();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;  // all three null, as a window program gets them from cmd
    PROCESS_INFORMATION process{};
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
      WaitForSingleObject(process.hProcess, 60000);
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
      // Must be read before FreeConsole() below, which gives up the screen.
      shown = console_text();
    }
    FreeConsole();
  }
  for (int i = 0; i < 3; ++i) SetStdHandle(kinds[i], saved[i]);
  return shown;
}
