#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Where one HTTP request ends in the bytes received so far, before any of it
// reaches the HTTP library. The connection gate collects a whole request this
// way, so a worker thread only ever sees complete requests, and refuses what is
// too large or cannot be framed safely.
struct FrameLimits {
  std::size_t max_request_line = 8192;  // 414 beyond (the library's own limit)
  std::size_t max_header_line = 8192;   // 431 beyond (the library's own limit)
  std::size_t max_head = 32 * 1024;     // request line and every header line; 431 beyond
  std::size_t max_body = 64 * 1024;     // Content-Length; 413 beyond (every route is a GET)
};

struct RequestFrame {
  enum class State { Incomplete, Complete, Refused };
  State state = State::Incomplete;
  std::size_t length = 0;  // Complete: bytes of head and body together
  int status = 0;          // Refused: the status to answer before closing
  std::string message;     // Refused: for the JSON body
};

// Looks at `bytes`, which start at the first byte of a request. The head ends at
// the first empty line ("\r\n", the end the HTTP library reads to); a body is
// framed by Content-Length only. Refused: a method the library does not know
// (405), a request line or a head too long (414, 431), a body over the limit
// (413), Transfer-Encoding (411: no route takes a body, and framing it here
// would be a second parser to keep in step with the library's), a
// Content-Length that is not one decimal number (400), a method that is not a
// token (400).
RequestFrame find_request_frame(std::string_view bytes, const FrameLimits& limits);

// The methods the HTTP library parses; any other token is answered 405 here.
bool is_library_method(std::string_view method);
