#pragma once

#include <cstdint>

// The socket calls outside Asio and Qt, one set per system (socket_calls_posix.cpp,
// socket_calls_windows.cpp). A socket is its native handle widened to intptr_t
// (a SOCKET on Windows is not an int); -1 is none.

// Lets a listening socket that is about to bind fail on a port another socket
// holds: SO_REUSEADDR on POSIX (a port in TIME_WAIT stays usable), SO_EXCLUSIVEADDRUSE
// on Windows, where SO_REUSEADDR would let a second socket take the port.
// Returns 0, or the system's error number (errno, or WSAGetLastError()).
int make_port_exclusive(std::intptr_t socket);

void close_socket(std::intptr_t socket);

// A handle on a socket someone else owns, through which a thread can wake a read
// blocked on it: a duplicate, whose number stays ours when the owner closes its
// own, so a wake never reaches an unrelated socket that got the number since.
std::intptr_t watch_socket(std::intptr_t socket);
// Ends the reading side on POSIX. On Windows, where shutting down a duplicate
// does not wake the owner's blocked read, it shuts down both sides and cancels
// the socket's pending I/O.
void wake_reader(std::intptr_t watched);
void release_watch(std::intptr_t watched);

