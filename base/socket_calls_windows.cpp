#include "base/socket_calls.h"

#include <winsock2.h>

int make_port_exclusive(std::intptr_t socket) {
  const BOOL on = TRUE;
  const int result = ::setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
                                  reinterpret_cast<const char*>(&on), sizeof on);
  return result == 0 ? 0 : ::WSAGetLastError();
}

void close_socket(std::intptr_t socket) { ::closesocket(static_cast<SOCKET>(socket)); }

std::intptr_t watch_socket(std::intptr_t socket) { return socket; }

void wake_reader(std::intptr_t watched) {
  if (watched >= 0) ::shutdown(static_cast<SOCKET>(watched), SD_BOTH);
}

void release_watch(std::intptr_t) {}
