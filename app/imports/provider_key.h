#pragma once

#include "app/persistence/config.h"

#include <string>
#include <vector>

// Where the Challonge key in use came from.
enum class KeySource { Config, KeyFile, Fallback, None };

struct SettledKey {
  KeySource source = KeySource::None;
  std::vector<std::string> warnings;  // for the log: what the operator should know
};

// The key file: "challonge_api_key_location" when the configuration names one (a
// relative path is taken inside the data folder), else creds/challonge-api-key.
std::string key_file_path(const Config& config);

// For the operator who has no Challonge key yet: the three places a key is read
// from, with this installation's paths. All are read at start only.
std::string challonge_key_places(const Config& config);

// Puts the Challonge key in force under "challonge_api_key", taken from the
// configuration, else the key file (content unchanged, then config.cfg is saved at
// once), else the fallback key. A key that did not come from config.cfg is held in
// memory only, so save_config never writes it.
SettledKey settle_provider_key(Config& config, const std::string& fallback_key);
