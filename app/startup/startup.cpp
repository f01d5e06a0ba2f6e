/*
 * Brings up what must exist before the Qt application. start_core runs its steps in an order their
 * data dictates: the folders are resolved, the data folder is filled, then the settings are read
 * from the resource folder and the configuration from the data folder. The log opens after these,
 * so a configuration warning waits in loaded until it can be written.
 */
#include "app/startup/startup.h"

#include "app/persistence/config_loader.h"
#include "app/imports/import_providers.h"
#include "app/imports/provider_key.h"
#include "app/persistence/tournament_setup.h"

#include <iostream>

void open_log(const std::string& data_folder, LogFile& log_file, const Logger& logger) {
  try {
    ensure_logs_folder(data_folder);
    log_file.open(join_path(data_folder, "logs/zentrel.log"));
  } catch (const std::runtime_error& error) {
    std::cerr << "Zentrel runs without a log: " << error.what() << "\n";
    return;
  }
  logger.info("====init====");
}

std::unique_ptr<Tournament> create_tournament(const std::string& data_folder) {
  auto tournament = std::make_unique<Tournament>();
  setup(*tournament, data_folder);
  return tournament;
}

CoreObjects start_core(const FolderInputs& inputs, LogFile& log_file) {
  const Folders folders = resolve_folders(inputs);
  prepare_data_folder(folders);
  InstallSettings settings = load_install_settings(folders.resource_folder);
  LoadedConfig loaded = load_config(folders.data_folder);
  // The logger is bound to log_file before that file is opened. The settings and the config are
  // moved out here, so later steps use core.
  CoreObjects core{folders, std::move(settings), std::move(loaded.config), Logger::main(log_file), nullptr};
  open_log(folders.data_folder, log_file, core.logger);
  // Found before the log was open; written now, after "====init====".
  if (loaded.warning) core.logger.warning(*loaded.warning);
  core.tournament = create_tournament(folders.data_folder);
  for (const ImportProvider& provider : import_providers()) {
    if (!provider.key) continue;
    const std::string fallback = core.settings.provider_setting(provider.key->fallback.file_key);
    for (const std::string& warning : settle_provider_key(core.config, *provider.key, fallback).warnings) {
      core.logger.warning(warning);
    }
  }
  return core;
}
