#pragma once

#include <string>

#include "web/web_message.h"

class DeviceRegistry;
class RouteTable;

// The pairing routes: "POST /pair" trades a code shown in the window for a
// device token, "/pair/status" tells a browser whether it is paired. Without
// a device registry, pairing answers 503.
class PairingController {
 public:
  void add_routes(RouteTable& table) const;

  // Set before the server starts.
  void set_device_registry(DeviceRegistry* devices) { devices_ = devices; }

 private:
  void pair_device(const WebRequest&, const std::string&, WebResponse&) const;
  void get_pairing_status(const WebRequest&, const std::string&, WebResponse&) const;

  DeviceRegistry* devices_ = nullptr;
};
