/*
 * Builds the installation's settings in three layers, each overriding the one before: compiled
 * defaults, the settings file, the environment. One table ties each setting's file key and
 * variable to its struct field, and both override steps work from it. The file is checked strictly
 * and stops the start on a mistake, while unset variables are simply passed over.
 */
#include "app/install_settings.h"

#include "app/app_errors.h"
#include "base/file_io.h"
#include "app/folders.h"
#include "base/json_syntax.h"

#include <cstdlib>

namespace {

const char* const SETTINGS_FILE = "settings.json";

// The member pointer lets one loop write whichever field a row names.
struct SettingSource {
  const char* file_key;
  const char* environment_variable;
  std::string InstallSettings::*field;
  // Concerns the environment only: an empty string in the settings file is stored for every key.
  bool empty_variable_clears;  // else an empty variable is ignored
};

// A new setting needs a row here to be accepted from the file or the environment. The row order is
// also the order install_setting_variables() returns.
const SettingSource SOURCES[] = {
    {"challonge_api", "ZENTREL_CHALLONGE_API", &InstallSettings::challonge_api, false},
    {"faceit_api", "ZENTREL_FACEIT_API", &InstallSettings::faceit_api, false},
    {"version_url", "ZENTREL_VERSION_URL", &InstallSettings::version_url, true},
    {"releases_url", "ZENTREL_RELEASES_URL", &InstallSettings::releases_url, false},
    {"project_url", "ZENTREL_PROJECT_URL", &InstallSettings::project_url, false},
    {"challonge_fallback_key", "ZENTREL_CHALLONGE_FALLBACK_KEY", &InstallSettings::challonge_fallback_key, true},
    {"web_allowed_hosts", "ZENTREL_WEB_ALLOWED_HOSTS", &InstallSettings::web_allowed_hosts, true},
};

InstallSettings compiled_defaults() {
  InstallSettings settings;
  settings.challonge_api = "https://api.challonge.com";
  settings.faceit_api = "https://api.faceit.com";
  settings.version_url = "";  // no update check until an installation names a version file
  settings.releases_url = "https://github.com/zentrel/zentrel/releases";
  settings.project_url = "https://github.com/zentrel/zentrel";
  settings.challonge_fallback_key = "";
  settings.web_allowed_hosts = "";  // the machine's own names and IP addresses only
  return settings;
}

// Exact, case-sensitive match; nullptr means the key is unknown, which the caller turns into an
// error.
const SettingSource* source_for_key(const std::string& key) {
  for (const SettingSource& source : SOURCES) {
    if (key == source.file_key) return &source;
  }
  return nullptr;
}

// The settings file is written by an installer: a typo in it must stop the
// program with a clear message rather than be ignored.
void apply_settings_file(InstallSettings& settings, const std::string& path) {
  // The file is optional: without it the defaults stand.
  if (!is_regular_file(path)) return;
  Json file;
  try {
    file = parse_json_text(read_whole_file(path));
  } catch (const JsonSyntaxError& error) {
    throw StartupError("The settings file " + path + " is not valid JSON: " + error.what());
  }
  if (!file.is_object()) throw StartupError("The settings file " + path + " must hold a JSON object");
  // Values are stored as they are met, so a bad key can throw after others were applied. The
  // exception leaves load_install_settings, so the half-filled settings are never returned.
  for (const auto& [key, value] : file.items()) {
    const SettingSource* source = source_for_key(key);
    if (source == nullptr) throw StartupError("The settings file " + path + " has an unknown key \"" + key + "\"");
    if (!value.is_string()) {
      throw StartupError("The settings file " + path + " gives \"" + key + "\" a value that is not text");
    }
    settings.*(source->field) = value.get<std::string>();
  }
}

void apply_environment(InstallSettings& settings) {
  for (const SettingSource& source : SOURCES) {
    const char* value = std::getenv(source.environment_variable);
    if (value == nullptr) continue;
    // An empty ZENTREL_VERSION_URL clears an address set by the file, while an empty
    // ZENTREL_FACEIT_API leaves the earlier value in place.
    if (*value == '\0' && !source.empty_variable_clears) continue;
    settings.*(source.field) = value;
  }
}

std::string without_trailing_slashes(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

}  // namespace

InstallSettings load_install_settings(const std::string& resource_folder) {
  InstallSettings settings = compiled_defaults();
  apply_settings_file(settings, join_path(resource_folder, SETTINGS_FILE));
  // Must follow the file, since the later write wins.
  apply_environment(settings);
  // Callers append "/v1/..." style paths to the API hosts.
  settings.challonge_api = without_trailing_slashes(settings.challonge_api);
  // Trimmed after all layers are applied, so a slash from the file or a variable is caught alike.
  settings.faceit_api = without_trailing_slashes(settings.faceit_api);
  return settings;
}

std::vector<std::string> install_setting_variables() {
  std::vector<std::string> names;
  for (const SettingSource& source : SOURCES) names.emplace_back(source.environment_variable);
  return names;
}
