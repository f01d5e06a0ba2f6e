/*
 * Direct POSIX calls on sockets, where a watch is a duplicated descriptor that must be released
 * separately.
 */
#include "base/socket_calls.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

int make_port_exclusive(std::intptr_t socket) {
  const int on = 1;
  // Has effect only when set before the bind.
  return ::setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 ? 0 : errno;
}

void close_socket(std::intptr_t socket) { ::close(static_cast<int>(socket)); }

std::intptr_t watch_socket(std::intptr_t socket) { return ::fcntl(static_cast<int>(socket), F_DUPFD_CLOEXEC, 0); }

void wake_reader(std::intptr_t watched) {
  // Shutdown acts on the socket itself, not the descriptor, so it reaches the owner's read.
  if (watched >= 0) ::shutdown(static_cast<int>(watched), SHUT_RD);
}

void release_watch(std::intptr_t watched) {
  if (watched >= 0) ::close(static_cast<int>(watched));
}
