#pragma once

#include "app/persistence/config.h"
#include "app/startup/folders.h"
#include "app/startup/install_settings.h"
#include "base/logger.h"
#include "engine/tournament.h"

#include <memory>
#include <string>

// The process-wide objects that exist before the Qt application: made once by
// start_core, in this order. main moves the settings, the config and the
// tournament into its one Core, which keeps them in place for the whole run.
struct CoreObjects {
  Folders folders;
  InstallSettings settings;
  Config config;
  Logger logger;  // "zentrel_main", on the log file main made
  std::unique_ptr<Tournament> tournament;
};

// Makes "logs", opens logs/zentrel.log in `log_file` for appending and writes
// "====init====". A log that cannot be opened is reported on stderr and the run
// goes on without one: the broadcast matters more than the log.
void open_log(const std::string& data_folder, LogFile& log_file, const Logger& logger);

// The one Tournament, given its folders.
std::unique_ptr<Tournament> create_tournament(const std::string& data_folder);

// Everything before the Qt application, in order: folders, packaged data
// folder, installation settings, configuration, log, the Tournament and the
// provider key. The log goes to `log_file`, which outlives the objects. Throws
// StartupError (or a file error) when the program cannot start; the message says why.
CoreObjects start_core(const FolderInputs& inputs, LogFile& log_file);
