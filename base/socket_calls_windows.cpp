#include "base/socket_calls.h"

#include <winsock2.h>
#include <windows.h>

int make_port_exclusive(std::intptr_t socket) {
  const BOOL on = TRUE;
  const int result = ::setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
                                  reinterpret_cast<const char*>(&on), sizeof on);
  return result == 0 ? 0 : ::WSAGetLastError();
}

void close_socket(std::intptr_t socket) { ::closesocket(static_cast<SOCKET>(socket)); }

std::intptr_t watch_socket(std::intptr_t socket) {
  WSAPROTOCOL_INFOW info{};
  if (::WSADuplicateSocketW(static_cast<SOCKET>(socket), ::GetCurrentProcessId(), &info) != 0) return -1;
  const SOCKET copy = ::WSASocketW(FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, &info, 0,
                                   WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  return copy == INVALID_SOCKET ? -1 : static_cast<std::intptr_t>(copy);
}

void wake_reader(std::intptr_t watched) {
  if (watched < 0) return;
  const SOCKET socket = static_cast<SOCKET>(watched);
  // Later reads fail at once; one already waiting (in select or recv) on the
  // owner's handle is woken only by cancelling the I/O of the socket both
  // handles share.
  ::shutdown(socket, SD_BOTH);
  ::CancelIoEx(reinterpret_cast<HANDLE>(socket), nullptr);
}

void release_watch(std::intptr_t watched) {
  if (watched >= 0) ::closesocket(static_cast<SOCKET>(watched));
}
