#pragma once

// Who may press the web controller's buttons, as config.cfg keeps it
// (`Config::web_access`).
struct WebAccessSettings {
  // "web_command_access": "anyone" (the default: anyone on the network) or "paired".
  bool paired_only = false;
  // "web_command_loopback": requests from this machine itself pass without a token.
  bool loopback_allowed = true;

  bool operator==(const WebAccessSettings&) const = default;
};
