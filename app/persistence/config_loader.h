#pragma once

#include "app/persistence/config.h"

#include <optional>
#include <string>

// The configuration as start-up read it, and a warning to log once the log is
// open (the log opens after the configuration is read).
struct LoadedConfig {
  Config config;
  std::optional<std::string> warning;
};

// The six default keys, in order, for a data folder.
Json default_config(const std::string& data_folder);

// Reads config.cfg in the data folder and sets "version" to the running version
// in memory. A missing file is replaced by the defaults at once; so is a file
// that is not a JSON object, after its content has been kept as config.cfg.bad.
// Throws StartupError when config.cfg exists but cannot be read, and
// FileWriteError when the defaults cannot be written.
LoadedConfig load_config(const std::string& data_folder);
