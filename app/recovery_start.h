#pragma once

#include <optional>
#include <string>

#include "base/logger.h"
#include "app/recovery_files.h"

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
  void end_cleanly();

 private:
  std::string path_;
  bool last_run_cut_short_ = false;
};

struct StartRecovery {
  enum class Outcome { none, recovered, unreadable };
  Outcome outcome = Outcome::none;
  std::string reason;  // unreadable: why
};

// After a run that was cut short: when recovery/latest.json holds another state
// than `configured_file` (the "openfile" setting; none or unreadable counts as
// another), loads it into `tournament` and logs it at INFO naming both files.
// A recovery file that cannot be read is logged as an ERROR and leaves the
// tournament as it was. Neither file is changed.
StartRecovery recover_last_run(Tournament& tournament, const RecoveryFolder& recovery, bool last_run_cut_short,
                               const std::optional<std::string>& configured_file, const Logger& log);
