#pragma once

#include <map>
#include <string>
#include <vector>

// Addresses, the providers' settings and the web controller's extra host
// names of this installation. Compiled-in
// defaults, overridden by an optional settings file in the resource folder, then
// by environment variables (see README).
struct InstallSettings {
  std::string version_url;             // empty: no update check, ZENTREL_VERSION_URL
  std::string releases_url;            // ZENTREL_RELEASES_URL
  std::string project_url;             // ZENTREL_PROJECT_URL
  std::string web_allowed_hosts;       // more names of this machine for the web controller, comma-separated,
                                       // ZENTREL_WEB_ALLOWED_HOSTS
  // What each registered provider brings (its API base URL without trailing
  // slashes, a fallback key), by the setting's key in settings.json.
  std::map<std::string, std::string> provider_settings;
  std::string provider_setting(const std::string& file_key) const;
};

// On Windows, which cannot hold an empty environment variable, a variable set
// to this value counts as set and empty.
inline constexpr const char* empty_on_windows = "off";

InstallSettings load_install_settings(const std::string& resource_folder);

// The environment variables that override the settings: the own ones, then the providers'.
std::vector<std::string> install_setting_variables();
