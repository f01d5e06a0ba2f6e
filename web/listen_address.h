#pragma once

#include <string>

// Where the web controller listens: every IPv4 interface, port 8000. The
// environment variables ZENTREL_WEB_HOST and ZENTREL_WEB_PORT override it, so a
// test or a second copy on the same machine can run beside the one on air.
struct ListenAddress {
  std::string host = "0.0.0.0";
  int port = 8000;  // 0: any free port (tests)
};

// Throws std::invalid_argument naming the variable when ZENTREL_WEB_PORT is not a
// port number (1-65535) or ZENTREL_WEB_HOST is set but empty.
ListenAddress listen_address_from_environment();
