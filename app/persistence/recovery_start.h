#pragma once

#include <optional>
#include <string>

#include "base/logger.h"
#include "app/persistence/recovery_files.h"

class Tournament;

// The marker of a run under way (recovery/running). Made at start; only a clean
// end (Exit, closing the window, a quit signal) removes it, so finding it at the
// next start means the last run was cut short.
class RunMarker {
 public:
  // Notes whether the marker was there, then makes it. A marker that cannot be
  // made is logged: recovery then simply is not offered next time.
  RunMarker(const RecoveryFolder& recovery, const Logger& log);

  bool last_run_cut_short() const { return last_run_cut_short_; }
  // Ends the run. `kept_copy` (a kept copy in the recovery folder holding changes
  // no file has) is first named in recovery/reopen, written atomically, for the
  // next start to open; then the marker goes. A note that cannot be written is
  // logged; the copy stays under File → Recover….
  void end_cleanly(const std::optional<std::string>& kept_copy = std::nullopt);

 private:
  std::string path_;
  std::string reopen_;
  Logger log_;
  bool last_run_cut_short_ = false;
};

struct StartRecovery {
  // recovered: latest.json after a run cut short; reopened: the kept copy a
  // clean end left unsaved changes in.
  enum class Outcome { none, recovered, reopened, unreadable };
  Outcome outcome = Outcome::none;
  std::string reason;     // unreadable: why
  std::string kept_copy;  // reopened: the copy's path
};

// After a run that was cut short: when recovery/latest.json holds another state
// than `configured_file` (the "openfile" setting; none or unreadable counts as
// another), loads it into `tournament` and logs it at INFO naming both files.
// After a clean end that named a kept copy in recovery/reopen: loads that copy
// the same way (unless it equals `configured_file`). The note is used once and
// removed; a run cut short since it was written recovers latest.json instead.
// A file that cannot be read is logged as an ERROR and leaves the tournament as
// it was. Neither the configured file nor a recovery file is changed.
StartRecovery recover_last_run(Tournament& tournament, const RecoveryFolder& recovery, bool last_run_cut_short,
                               const std::optional<std::string>& configured_file, const Logger& log);
