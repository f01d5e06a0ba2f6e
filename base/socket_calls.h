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
// blocked on it. On POSIX a duplicate descriptor, whose number stays ours when the
// owner closes its own; on Windows, where shutting down a duplicate does not wake
// the owner's read, the socket itself (release_watch closes nothing there).
std::intptr_t watch_socket(std::intptr_t socket);
// Ends the reading side (on Windows both sides, as only that wakes the read).
void wake_reader(std::intptr_t watched);
void release_watch(std::intptr_t watched);

