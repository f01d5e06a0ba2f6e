#pragma once

#include <string>
#include <vector>

// Addresses, the fallback provider key and the web controller's extra host
// names of this installation. Compiled-in
// defaults, overridden by an optional settings file in the resource folder, then
// by environment variables (see README).
struct InstallSettings {
  std::string challonge_api;           // base URL with scheme, ZENTREL_CHALLONGE_API
  std::string faceit_api;              // ZENTREL_FACEIT_API
  std::string version_url;             // empty: no update check, ZENTREL_VERSION_URL
  std::string releases_url;            // ZENTREL_RELEASES_URL
  std::string project_url;             // ZENTREL_PROJECT_URL
  std::string challonge_fallback_key;  // ZENTREL_CHALLONGE_FALLBACK_KEY
  std::string web_allowed_hosts;       // more names of this machine for the web controller, comma-separated,
                                       // ZENTREL_WEB_ALLOWED_HOSTS
};

InstallSettings load_install_settings(const std::string& resource_folder);

// The environment variables that override the settings, in the settings' order.
std::vector<std::string> install_setting_variables();
