/*
 * Notices through a marker file that the last run did not end cleanly, and loads that run's latest
 * results. RunMarker has to be built first, since its last_run_cut_short() is what
 * recover_last_run() is to be given.
 */
#include "app/recovery_start.h"

#include <filesystem>

#include "base/file_io.h"
#include "app/tournament_file.h"

RunMarker::RunMarker(const RecoveryFolder& recovery, const Logger& log) : path_(recovery.marker) {
  // Read before the marker is written below; afterwards the path would exist on every start.
  last_run_cut_short_ = path_exists(path_);
  try {
    std::filesystem::create_directories(recovery.folder);
    write_file_atomically(path_, "");
  } catch (const std::exception& error) {
    log.error(std::string("The run marker could not be made: ") + error.what());
  }
}

void RunMarker::end_cleanly() {
  // The error_code overload does not throw. If the removal fails, the marker stays and the next
  // start counts this run as cut short.
  std::error_code error;
  std::filesystem::remove(path_, error);
}

StartRecovery recover_last_run(Tournament& tournament, const RecoveryFolder& recovery, bool last_run_cut_short,
                               const std::optional<std::string>& configured_file, const Logger& log) {
  if (!last_run_cut_short || !path_exists(recovery.latest)) return {};
  if (configured_file && same_tournament(recovery.latest, *configured_file)) return {};
  try {
    load_from(tournament, recovery.latest);
  } catch (const std::exception& error) {
    log.error(std::string("The results of the last run could not be recovered: ") + error.what());
    return {StartRecovery::Outcome::unreadable, error.what()};
  }
  log.info("Recovered the results of the last run from " + recovery.latest + " in place of " +
           (configured_file ? *configured_file : std::string("no tournament file")));
  return {StartRecovery::Outcome::recovered, ""};
}
