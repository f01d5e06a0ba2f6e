#pragma once

#include <string>

// The connection to OBS Studio's obs-websocket server, as config.cfg keeps it
// (`Config::obs_settings`).
// The password is a secret: it is never logged or shown, and config.cfg is
// written readable by its owner only once it holds one.
struct ObsSettings {
  bool enabled = false;
  std::string address = "ws://127.0.0.1:4455";
  std::string password;  // empty: OBS asks for none

  bool operator==(const ObsSettings&) const = default;
};
