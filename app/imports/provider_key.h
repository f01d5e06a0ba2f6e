#pragma once

#include "app/imports/import_provider.h"
#include "app/persistence/config.h"

#include <string>
#include <vector>

// Where a provider's key in use came from.
enum class KeySource { Config, KeyFile, Fallback, None };

struct SettledKey {
  KeySource source = KeySource::None;
  std::vector<std::string> warnings;  // for the log: what the operator should know
};

// The key file: the path in the setting's location entry when the configuration
// names one (a relative path is taken inside the data folder), else its default
// key file.
std::string key_file_path(const Config& config, const ProviderKeySetting& setting);

// For the operator who has no key yet: the three places a key is read from, with
// this installation's paths. All are read at start only.
std::string key_places(const Config& config, const ProviderKeySetting& setting);

// Puts the provider's key in force under its setting's configuration key, taken
// from the configuration, else the key file (content unchanged, then config.cfg is
// saved at once), else the fallback key. A key that did not come from config.cfg
// is held in memory only, so save_config never writes it.
SettledKey settle_provider_key(Config& config, const ProviderKeySetting& setting, const std::string& fallback_key);
