/*
 * Starts from the default address and lets each environment variable that is set replace its own
 * field.
 */
#include "web/listen_address.h"

#include <charconv>
#include <cstdlib>
#include <stdexcept>

ListenAddress listen_address_from_environment() {
  ListenAddress address;
  if (const char* host = std::getenv("ZENTREL_WEB_HOST")) {
    if (*host == '\0') throw std::invalid_argument("ZENTREL_WEB_HOST is set but empty.");
    address.host = host;
  }
  if (const char* port_text = std::getenv("ZENTREL_WEB_PORT")) {
    const std::string text(port_text);
    int port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // `from_chars` stops at the first character that does not fit: "80x" yields 80 without an
    // error, and only the test on `end` refuses it.
    if (error != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535) {
      throw std::invalid_argument("ZENTREL_WEB_PORT must be a port number from 1 to 65535, not \"" + text + "\".");
    }
    address.port = port;
  }
  return address;
}
