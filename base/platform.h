#pragma once

// What the code must know of the system it was built for, in one place.
#ifdef _WIN32
inline constexpr bool on_windows = true;
#else
inline constexpr bool on_windows = false;
#endif

// An Asio socket can be released from one io_context and assigned to another
// (not on Windows, where it stays bound to its first completion port).
inline constexpr bool sockets_move_between_io_contexts = !on_windows;
