#include "app/imports/provider_key.h"

#include "app/startup/app_errors.h"
#include "base/file_io.h"
#include "app/startup/folders.h"

namespace {

const char* const KEY = "challonge_api_key";
const char* const LOCATION = "challonge_api_key_location";
const char* const DEFAULT_KEY_FILE = "creds/challonge-api-key";

void use_key_from_elsewhere(Config& config, const std::string& key) {
  config.use_provider_key(KEY, key);
}

// The key file's whole content, unchanged, becomes the key; config.cfg is then
// saved at once (it gets the running version, never the key).
bool take_key_file(Config& config, std::vector<std::string>& warnings) {
  const std::string path = key_file_path(config);
  if (!is_regular_file(path)) return false;
  try {
    use_key_from_elsewhere(config, read_whole_file(path));
  } catch (const FileReadError& error) {
    warnings.push_back(std::string("The Challonge key file could not be read: ") + error.what());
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

std::string key_file_path(const Config& config) {
  const std::optional<Json> location = config.provider_value(LOCATION);
  if (location && location->is_string()) {
    return join_path(config.data_folder(), location->get<std::string>());
  }
  return join_path(config.data_folder(), DEFAULT_KEY_FILE);
}

// The key file is taken byte for byte, so a line break after the key would become
// part of it.
std::string challonge_key_places(const Config& config) {
  return "Close Zentrel, put the key in one of these places, then start Zentrel again:\n"
         "- " + config.path() + ": the entry \"" + KEY + "\": \"<your key>\"\n"
         "- the key file " + key_file_path(config) + ": the key alone, with no line break after it\n"
         "- the installation setting ZENTREL_CHALLONGE_FALLBACK_KEY (or \"challonge_fallback_key\" in settings.json)";
}

SettledKey settle_provider_key(Config& config, const std::string& fallback_key) {
  SettledKey settled;
  const std::optional<Json> location = config.provider_value(LOCATION);
  if (location && !location->is_string()) {
    settled.warnings.push_back(std::string(LOCATION) + " is not text; the key file " + DEFAULT_KEY_FILE +
                               " is used instead");
  }
  if (config.provider_key(KEY)) {
    settled.source = KeySource::Config;
  } else if (take_key_file(config, settled.warnings)) {
    settled.source = KeySource::KeyFile;
  } else if (!fallback_key.empty()) {
    use_key_from_elsewhere(config, fallback_key);
    settled.source = KeySource::Fallback;
  }
  return settled;
}
