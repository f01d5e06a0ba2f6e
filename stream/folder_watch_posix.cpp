#include "stream/folder_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// A file can take a watched name only after the one before was removed or renamed
// away, so creation needs no event of its own; a write or truncation shows as a
// modification.
constexpr uint32_t change_mask =
    IN_ATTRIB | IN_MODIFY | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

}  // namespace

FolderWatch::FolderWatch() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

int FolderWatch::watch(const std::string& folder) {
  if (!fd_) return -1;
  return ::inotify_add_watch(fd_.get(), folder.c_str(), change_mask);
}

void FolderWatch::unwatch(int watch) {
  if (fd_ && watch >= 0) ::inotify_rm_watch(fd_.get(), watch);
}

void FolderWatch::take(const Events& events) {
  if (!fd_) return;
  alignas(inotify_event) char buffer[64 * 1024];
  while (true) {
    const ssize_t got = ::read(fd_.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;  // EAGAIN: nothing more
    for (ssize_t offset = 0; offset < got;) {
      inotify_event event;
      std::memcpy(&event, buffer + offset, sizeof event);
      const char* name = buffer + offset + sizeof event;
      offset += static_cast<ssize_t>(sizeof event + event.len);
      if (event.mask & IN_Q_OVERFLOW) {
        events.overflow();
      } else if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
        events.lost(event.wd);
      } else if (event.len > 0) {
        events.changed(event.wd, std::string_view(name), (event.mask & IN_MOVED_TO) != 0);
      }
    }
  }
}
