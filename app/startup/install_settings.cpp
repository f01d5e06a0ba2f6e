/*
 * Puts the installation's settings together in three layers, each overriding the one before:
 * compiled defaults, the settings file in the resource folder, environment variables. The
 * program's own settings are rows of SOURCES, and the providers' come from
 * provider_setting_sources. The defaults have to come first, because they also create the provider
 * entries by which the file's keys are recognised.
 */
#include "app/startup/install_settings.h"

#include "app/startup/app_errors.h"
#include "app/imports/import_providers.h"
#include "base/file_io.h"
#include "app/startup/folders.h"
#include "base/json_syntax.h"
#include "base/platform.h"

#include <cstdlib>
#include <string_view>

namespace {

const char* const SETTINGS_FILE = "settings.json";

struct SettingSource {
  const char* file_key;
  const char* environment_variable;
  // A pointer to member, so one loop can reach the right field in whichever InstallSettings it is
  // given.
  std::string InstallSettings::*field;
  bool empty_variable_clears;  // else an empty variable is ignored
};

// An empty variable may clear the version file's address and the extra host names, where empty has
// a meaning; for the two page addresses it is ignored and the earlier value stays.
const SettingSource SOURCES[] = {
    {"version_url", "ZENTREL_VERSION_URL", &InstallSettings::version_url, true},
    {"releases_url", "ZENTREL_RELEASES_URL", &InstallSettings::releases_url, false},
    {"project_url", "ZENTREL_PROJECT_URL", &InstallSettings::project_url, false},
    {"web_allowed_hosts", "ZENTREL_WEB_ALLOWED_HOSTS", &InstallSettings::web_allowed_hosts, true},
};

std::vector<ProviderSetting> provider_setting_sources() {
  std::vector<ProviderSetting> sources;
  for (const ImportProvider& provider : import_providers()) {
    sources.push_back(provider.api);
    if (provider.key) sources.push_back(provider.key->fallback);
  }
  return sources;
}

InstallSettings compiled_defaults() {
  InstallSettings settings;
  settings.version_url = "";  // no update check until an installation names a version file
  settings.releases_url = "https://github.com/zentrel/zentrel/releases";
  settings.project_url = "https://github.com/zentrel/zentrel";
  settings.web_allowed_hosts = "";  // the machine's own names and IP addresses only
  for (const ProviderSetting& setting : provider_setting_sources()) {
    // Every registered provider setting gets an entry here, even with an empty default; without
    // one, setting_for_key would not find its key and the file would be refused.
    settings.provider_settings[setting.file_key] = setting.default_value;
  }
  return settings;
}

// The setting `key` names in the settings file, or nothing when it names none.
std::string* setting_for_key(InstallSettings& settings, const std::string& key) {
  // The pointer returned leads into settings itself, so writing through it changes the setting.
  for (const SettingSource& source : SOURCES) {
    if (key == source.file_key) return &(settings.*(source.field));
  }
  const auto provider = settings.provider_settings.find(key);
  return provider == settings.provider_settings.end() ? nullptr : &provider->second;
}

// With ZENTREL_VERSION_URL set to off, Windows turns the value into an empty one, which clears the
// setting; elsewhere off is kept as plain text.
void apply_variable(std::string& setting, const char* variable, bool empty_variable_clears) {
  const char* set = std::getenv(variable);
  if (set == nullptr) return;
  // Windows cannot hold an empty variable: there "off" stands for one.
  const std::string_view value = on_windows && std::string_view(set) == empty_on_windows ? std::string_view() : set;
  if (value.empty() && !empty_variable_clears) return;
  setting = value;
}

// The settings file is written by an installer: a typo in it must stop the
// program with a clear message rather than be ignored.
void apply_settings_file(InstallSettings& settings, const std::string& path) {
  // The file is optional: without it the defaults stand.
  if (!is_regular_file(path)) return;
  Json file;
  try {
    // Only bad syntax is reworded here; a file that cannot be read leaves as the FileReadError of
    // read_whole_file.
    file = parse_json_text(read_whole_file(path));
  } catch (const JsonSyntaxError& error) {
    throw StartupError("The settings file " + path + " is not valid JSON: " + error.what());
  }
  if (!file.is_object()) throw StartupError("The settings file " + path + " must hold a JSON object");
  for (const auto& [key, value] : file.items()) {
    std::string* setting = setting_for_key(settings, key);
    if (setting == nullptr) throw StartupError("The settings file " + path + " has an unknown key \"" + key + "\"");
    if (!value.is_string()) {
      throw StartupError("The settings file " + path + " gives \"" + key + "\" a value that is not text");
    }
    *setting = value.get<std::string>();
  }
}

void apply_environment(InstallSettings& settings) {
  for (const SettingSource& source : SOURCES) {
    apply_variable(settings.*(source.field), source.environment_variable, source.empty_variable_clears);
  }
  for (const ProviderSetting& source : provider_setting_sources()) {
    apply_variable(settings.provider_settings[source.file_key], source.variable.c_str(), source.empty_variable_clears);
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
  apply_environment(settings);
  // Callers append "/v1/..." style paths to the API hosts.
  for (const ImportProvider& provider : import_providers()) {
    // Runs after all the layers, so slashes go whichever layer they came from: host// becomes
    // host. The fallback keys are left as they are.
    std::string& api = settings.provider_settings[provider.api.file_key];
    api = without_trailing_slashes(api);
  }
  return settings;
}

std::vector<std::string> install_setting_variables() {
  std::vector<std::string> names;
  for (const SettingSource& source : SOURCES) names.emplace_back(source.environment_variable);
  for (const ProviderSetting& source : provider_setting_sources()) names.push_back(source.variable);
  return names;
}

// A key that no provider registered gives an empty string, the same as a setting that is empty.
std::string InstallSettings::provider_setting(const std::string& file_key) const {
  const auto setting = provider_settings.find(file_key);
  return setting == provider_settings.end() ? std::string() : setting->second;
}
