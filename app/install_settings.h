#pragma once

#include <string>

// Addresses and the fallback provider key of this installation. Compiled-in
// defaults, overridden by an optional settings file in the resource folder, then
// by environment variables (see README).
struct InstallSettings {
  std::string challonge_api;           // base URL with scheme, ZENTREL_CHALLONGE_API
  std::string faceit_api;              // ZENTREL_FACEIT_API
  std::string version_url;             // empty: no update check, ZENTREL_VERSION_URL
  std::string releases_url;            // ZENTREL_RELEASES_URL
  std::string project_url;             // ZENTREL_PROJECT_URL
  std::string challonge_fallback_key;  // ZENTREL_CHALLONGE_FALLBACK_KEY
};

InstallSettings load_install_settings(const std::string& resource_folder);
