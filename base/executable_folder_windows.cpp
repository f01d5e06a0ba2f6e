/*
 * Asks Windows for the executable's path with a growing buffer.
 */
#include "base/executable_folder.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

std::string executable_folder_of_process() {
  std::wstring path(MAX_PATH, L'\0');
  while (true) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return QDir::currentPath().toStdString();
    // A cut-off path returns the full buffer size, so only a smaller length is complete; otherwise
    // 260 becomes 520.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return QFileInfo(QString::fromStdWString(path)).absolutePath().toStdString();
}
