/*
 * Gives POSIX and Winsock sockets one set of names, so that test peers need no platform branches
 * of their own. Nothing here starts Winsock, so on Windows WSAStartup must have run before the
 * first call.
 */
#pragma once

// The socket calls of the tests' own raw peers, alike on POSIX and Windows.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cstddef>

#ifdef _WIN32
using TestSocket = SOCKET;
inline constexpr TestSocket no_test_socket = INVALID_SOCKET;
inline constexpr int test_send_flags = 0;
inline constexpr int shut_writing = SD_SEND;
inline void close_test_socket(TestSocket socket) { ::closesocket(socket); }
inline int poll_test_sockets(pollfd* sockets, std::size_t count, int milliseconds) {
  return ::WSAPoll(sockets, static_cast<ULONG>(count), milliseconds);
}
#else
using TestSocket = int;
inline constexpr TestSocket no_test_socket = -1;
// Sending to a peer that has closed then returns an error instead of raising SIGPIPE, which would
// end the test process.
inline constexpr int test_send_flags = MSG_NOSIGNAL;
inline constexpr int shut_writing = SHUT_WR;
inline void close_test_socket(TestSocket socket) { ::close(socket); }
inline int poll_test_sockets(pollfd* sockets, std::size_t count, int milliseconds) {
  return ::poll(sockets, count, milliseconds);
}
#endif

inline int set_test_socket_option(TestSocket socket, int level, int name, int value) {
  // Winsock declares the value as const char*, while POSIX takes const void*, which accepts the
  // same pointer.
  return ::setsockopt(socket, level, name, reinterpret_cast<const char*>(&value), sizeof value);
}

// Two test servers must never share a port (as the program's own listener).
inline void make_test_port_exclusive(TestSocket socket) {
#ifdef _WIN32
  // Keeps another socket from binding the same port through SO_REUSEADDR, which Windows would
  // otherwise permit.
  set_test_socket_option(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, 1);
#else
  // For TCP listeners on POSIX this permits no sharing; it lets a port be bound again while old
  // connections linger in TIME_WAIT.
  set_test_socket_option(socket, SOL_SOCKET, SO_REUSEADDR, 1);
#endif
}

// A TCP socket listening on 127.0.0.1 on a free port; no_test_socket when none.
inline TestSocket listen_on_loopback(int& port) {
  const TestSocket listener = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listener == no_test_socket) return no_test_socket;
  // The port stays 0, so bind picks a free one; getsockname then overwrites the address with the
  // port chosen.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(listener, 16) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close_test_socket(listener);
    return no_test_socket;
  }
  // Set only on success, and converted from network byte order.
  port = ntohs(address.sin_port);
  return listener;
}
