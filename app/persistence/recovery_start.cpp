/*
 * Decides at start whether the last run's tournament replaces the configured one, and records
 * whether a run ended cleanly. RunMarker creates a marker file that end_cleanly removes, so a
 * marker found at the next start means the last run was cut short. recover_last_run then loads
 * latest.json after such a run, or the copy named in the reopen note after a clean one. Failures
 * are logged and do not stop the start.
 */
#include "app/persistence/recovery_start.h"

#include <filesystem>

#include "base/file_io.h"
#include "app/persistence/tournament_file.h"

namespace fs = std::filesystem;

namespace {

// The kept copy recovery/reopen names, taken once: the note is removed whatever
// it holds. Only a file name inside the recovery folder is taken.
std::optional<std::string> take_reopen_note(const RecoveryFolder& recovery, const Logger& log) {
  if (!path_exists(recovery.reopen)) return std::nullopt;
  std::optional<std::string> kept_copy;
  try {
    // filename() drops any folders, so "../other/cup.json" is looked up as cup.json in the
    // recovery folder.
    const fs::path named = fs::path(read_whole_file(recovery.reopen)).filename();
    if (named.extension() == ".json") kept_copy = recovery.folder + "/" + named.string();
  } catch (const std::exception& error) {
    log.error(std::string("The note of the last run's unsaved changes could not be read: ") + error.what());
  }
  std::error_code error;
  // Done even when reading failed, or each later start would come back to the same note. The
  // error_code form keeps a failed removal from throwing.
  fs::remove(recovery.reopen, error);
  return kept_copy;
}

// Loads `file` in place of the configured tournament; `what` names it in the error.
StartRecovery load_instead(Tournament& tournament, const std::string& file, const std::string& what,
                           const Logger& log) {
  try {
    load_from(tournament, file);
  } catch (const std::exception& error) {
    log.error("The " + what + " of the last run could not be recovered: " + error.what());
    // The error text is returned as well as logged, so the caller can tell the user why nothing
    // was recovered.
    return {StartRecovery::Outcome::unreadable, error.what(), ""};
  }
  return {StartRecovery::Outcome::recovered, "", ""};
}

}  // namespace

RunMarker::RunMarker(const RecoveryFolder& recovery, const Logger& log)
    : path_(recovery.marker), reopen_(recovery.reopen), log_(log) {
  // Must come before the marker is written below, or this run would take its own marker for one
  // left by the last run.
  last_run_cut_short_ = path_exists(path_);
  try {
    fs::create_directories(recovery.folder);
    write_file_atomically(path_, "");
  } catch (const std::exception& error) {
    log.error(std::string("The run marker could not be made: ") + error.what());
  }
}

void RunMarker::end_cleanly(const std::optional<std::string>& kept_copy) {
  // The note is written before the marker goes. Only the file name is stored, as take_reopen_note
  // looks in the recovery folder itself. If the note cannot be written, the marker is still
  // removed, because the run did end cleanly.
  if (kept_copy) {
    try {
      write_file_atomically(reopen_, fs::path(*kept_copy).filename().string());
    } catch (const std::exception& error) {
      log_.error(std::string("The next start will not open the unsaved changes by itself: ") + error.what());
    }
  }
  std::error_code error;
  fs::remove(path_, error);
}

StartRecovery recover_last_run(Tournament& tournament, const RecoveryFolder& recovery, bool last_run_cut_short,
                               const std::optional<std::string>& configured_file, const Logger& log) {
  // Taken before the cases are told apart, so a note is used up even after a cut-short run and
  // cannot bring back an old copy at a later start.
  const std::optional<std::string> kept_copy = take_reopen_note(recovery, log);
  const std::string instead_of = configured_file ? *configured_file : std::string("no tournament file");
  if (last_run_cut_short) {
    if (!path_exists(recovery.latest)) return {};
    // When the configured file already holds the same results there is nothing to recover. Without
    // a configured file there is nothing to compare, and latest.json is loaded.
    if (configured_file && same_tournament(recovery.latest, *configured_file, recovery.data_folder)) return {};
    StartRecovery result = load_instead(tournament, recovery.latest, "results", log);
    if (result.outcome == StartRecovery::Outcome::recovered) {
      log.info("Recovered the results of the last run from " + recovery.latest + " in place of " + instead_of);
    }
    return result;
  }
  if (!kept_copy) return {};
  if (configured_file && same_tournament(*kept_copy, *configured_file, recovery.data_folder)) return {};
  StartRecovery result = load_instead(tournament, *kept_copy, "unsaved changes", log);
  if (result.outcome == StartRecovery::Outcome::recovered) {
    // load_instead reports recovered in both cases; changing it to reopened and adding the path
    // lets the caller tell unsaved changes from the results of a cut-short run.
    result.outcome = StartRecovery::Outcome::reopened;
    result.kept_copy = *kept_copy;
    log.info("Opened the unsaved changes of the last run from " + *kept_copy + " in place of " + instead_of);
  }
  return result;
}
