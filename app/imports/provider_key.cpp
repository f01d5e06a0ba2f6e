#include "app/imports/provider_key.h"

#include "app/startup/app_errors.h"
#include "base/file_io.h"
#include "app/startup/folders.h"

namespace {

void use_key_from_elsewhere(Config& config, const ProviderKeySetting& setting, const std::string& key) {
  config.use_provider_key(setting.config_key, key);
}

// The key file's whole content, unchanged, becomes the key; config.cfg is then
// saved at once (it gets the running version, never the key).
bool take_key_file(Config& config, const ProviderKeySetting& setting, std::vector<std::string>& warnings) {
  const std::string path = key_file_path(config, setting);
  if (!is_regular_file(path)) return false;
  try {
    use_key_from_elsewhere(config, setting, read_whole_file(path));
  } catch (const FileReadError& error) {
    warnings.push_back("The " + setting.short_name + " file could not be read: " + error.what());
    return false;
  }
  try {
    if (auto tightened = restrict_to_owner(path)) warnings.push_back(std::move(*tightened));
  } catch (const FileWriteError& error) {
    warnings.push_back(error.what());  // the key is in force all the same
  }
  try {
    save_config(config);
  } catch (const FileWriteError& error) {
    warnings.push_back(error.what());  // the key is in force all the same
  }
  return true;
}

}  // namespace

std::string key_file_path(const Config& config, const ProviderKeySetting& setting) {
  const std::optional<Json> location = config.provider_value(setting.location_key);
  if (location && location->is_string()) return join_path(config.data_folder(), location->get<std::string>());
  return join_path(config.data_folder(), setting.default_key_file);
}

// The key file is taken byte for byte, so a line break after the key would become
// part of it.
std::string key_places(const Config& config, const ProviderKeySetting& setting) {
  const std::string& noun = setting.noun;
  std::string text = setting.where_to_make.empty() ? "" : setting.where_to_make + "\n";
  return text + "Close Zentrel, put the " + noun + " in one of these places, then start Zentrel again:\n" +
         "- " + config.path() + ": the entry \"" + setting.config_key + "\": \"<your " + noun + ">\"\n" +
         "- the " + noun + " file " + key_file_path(config, setting) + ": the " + noun +
         " alone, with no line break after it\n" + "- the installation setting " + setting.fallback.variable +
         " (or \"" + setting.fallback.file_key + "\" in settings.json)";
}

SettledKey settle_provider_key(Config& config, const ProviderKeySetting& setting, const std::string& fallback_key) {
  SettledKey settled;
  const std::optional<Json> location = config.provider_value(setting.location_key);
  if (location && !location->is_string()) {
    settled.warnings.push_back(setting.location_key + " is not text; the " + setting.noun + " file " +
                               setting.default_key_file + " is used instead");
  }
  if (config.provider_key(setting.config_key)) {
    settled.source = KeySource::Config;
  } else if (take_key_file(config, setting, settled.warnings)) {
    settled.source = KeySource::KeyFile;
  } else if (!fallback_key.empty()) {
    use_key_from_elsewhere(config, setting, fallback_key);
    settled.source = KeySource::Fallback;
  }
  return settled;
}
