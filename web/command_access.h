#pragma once

#include <optional>
#include <string>

#include "web/web_message.h"

class DeviceRegistry;

// The cookie in which a paired browser keeps its device token.
inline constexpr const char* kDeviceCookie = "zentrel_device";

// The device token a request carries: the cookie, else "Authorization: Bearer
// <token>"; empty when it carries neither.
std::string presented_token(const WebRequest& request);

// 127.0.0.0/8, ::1 and their IPv4-mapped form.
bool is_loopback_address(const std::string& address);

struct CommandPermit {
  bool allowed = true;
  std::optional<std::string> device_name;  // for the access log: whose token it was
};

// Whether a command request may run under the registry's access settings:
// always with "anyone on the network"; with "paired devices only" when it
// carries a live token, or comes from this machine while that is allowed.
// Without a registry, anyone may.
CommandPermit command_permit(DeviceRegistry* devices, const WebRequest& request);
