/*
 * Asks dyld on macOS and the /proc/self/exe link elsewhere.
 */
#include "base/executable_folder.h"

#include <QDir>
#include <QFileInfo>

#if defined(Q_OS_MACOS)
#include <mach-o/dyld.h>

#include <climits>
#endif

std::string executable_folder_of_process() {
#if defined(Q_OS_MACOS)
  char path[PATH_MAX];
  uint32_t size = sizeof path;
  // A path longer than the buffer gives a non-zero result, and the code below takes over.
  if (_NSGetExecutablePath(path, &size) == 0) return QFileInfo(QString::fromUtf8(path)).canonicalPath().toStdString();
#endif
  const QFileInfo self("/proc/self/exe");
  if (self.exists()) return QFileInfo(self.symLinkTarget()).absolutePath().toStdString();
  return QDir::currentPath().toStdString();
}
