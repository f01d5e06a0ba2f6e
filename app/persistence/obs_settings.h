#pragma once

#include <string>

class Config;

// The connection to OBS Studio's obs-websocket server, as config.cfg keeps it.
// The password is a secret: it is never logged or shown, and config.cfg is
// written readable by its owner only once it holds one.
struct ObsSettings {
  bool enabled = false;
  std::string address = "ws://127.0.0.1:4455";
  std::string password;  // empty: OBS asks for none

  bool operator==(const ObsSettings&) const = default;
};

// What config.cfg holds ("obs_websocket_enabled", "obs_websocket_address",
// "obs_websocket_password"); an absent or ill-typed key keeps its default.
ObsSettings obs_settings_of(const Config& config);
void set_obs_settings(Config& config, const ObsSettings& settings);
