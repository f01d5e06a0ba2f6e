/*
 * Decides whether a request may run a command. command_permit takes the token from the cookie or
 * the Authorization header, asks the registry which device it belongs to, and weighs the answer
 * with the access settings and the sender's address.
 */
#include "web/command_access.h"

#include "base/inet_address.h"

#include <cctype>
#include <cstring>

#include "app/access/device_registry.h"
#include "web/trimmed.h"

namespace {

// Goes through each Cookie header and its pairs, and the first pair with this name wins. Only the
// first "=" splits a pair, so "a=b=c" has the value "b=c".
std::string cookie_value(const WebRequest& request, std::string_view name) {
  const auto [first, last] = request.headers.equal_range("Cookie");
  for (auto header = first; header != last; ++header) {
    std::string_view rest = header->second;
    while (!rest.empty()) {
      const std::size_t end = rest.find(';');
      const std::string_view pair = trimmed_white_space(rest.substr(0, end));
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      const std::size_t equals = pair.find('=');
      if (equals != std::string_view::npos && trimmed_white_space(pair.substr(0, equals)) == name) {
        return std::string(trimmed_white_space(pair.substr(equals + 1)));
      }
    }
  }
  return {};
}

// The scheme matches in any letter case, while the token keeps its own. Seven is the length of
// "bearer " with its space, so a value no longer than that holds no token.
std::string bearer_token(const WebRequest& request) {
  const std::string header = request.get_header_value("Authorization");
  const std::string_view value = trimmed_white_space(header);
  if (value.size() <= 7) return {};
  std::string scheme(value.substr(0, 7));
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme != "bearer ") return {};
  return std::string(trimmed_white_space(value.substr(7)));
}

}  // namespace

std::string presented_token(const WebRequest& request) {
  std::string token = cookie_value(request, kDeviceCookie);
  return token.empty() ? bearer_token(request) : token;
}

bool is_loopback_address(const std::string& address) {
  unsigned char bytes[16];
  if (inet_pton(AF_INET, address.c_str(), bytes) == 1) return bytes[0] == 127;
  if (inet_pton(AF_INET6, address.c_str(), bytes) != 1) return false;
  static const unsigned char loopback6[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  static const unsigned char mapped_prefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  if (std::memcmp(bytes, loopback6, 16) == 0) return true;
  return std::memcmp(bytes, mapped_prefix, 12) == 0 && bytes[12] == 127;
}

CommandPermit command_permit(DeviceRegistry* devices, const WebRequest& request) {
  CommandPermit permit;
  if (devices == nullptr) return permit;
  const std::string token = presented_token(request);
  // Looked up even when anyone may send commands, so that the permit still names the device.
  if (!token.empty()) permit.device_name = devices->device_for_token(token);
  const WebAccessSettings access = devices->access();
  permit.allowed = !access.paired_only || permit.device_name ||
                   (access.loopback_allowed && is_loopback_address(request.remote_addr));
  return permit;
}
