#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/coalescing_worker.h"
#include "base/logger.h"
#include "app/commands/command_completion.h"
#include "app/persistence/recovery_files.h"
#include "app/persistence/tournament_text.h"
#include "engine/tournament.h"

// Keeps recovery/latest.json equal to the open tournament, on a thread of its own.
//
// The GUI thread hands over a copy of the tournament's fields and returns; the
// worker serialises it and writes it atomically. A burst of changes coalesces:
// a state not yet taken up by the worker is replaced by a newer one, so the
// newest state always wins. A replacement (New, Open, an import, a load) is never
// coalesced away: before its state is written, the state it replaces is kept
// as a copy when it differs from that tournament's own file. Each write is
// synced to disk before it is renamed into place, so what it holds survives a
// power loss as well as a killed process.
//
// Failures to write go to the log; the broadcast goes on. The writer's lock is a
// leaf: nothing else is taken while it is held.
class RecoveryWriter {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  RecoveryWriter(const std::string& data_folder, Logger log, Clock clock = std::chrono::system_clock::now);
  ~RecoveryWriter();  // writes what is queued, then joins

  RecoveryWriter(const RecoveryWriter&) = delete;
  RecoveryWriter& operator=(const RecoveryWriter&) = delete;

  // GUI thread. `state` is a copy the caller made; `tournament_file` the file the
  // tournament belongs to ("openfile"). `replaced`: another tournament took the
  // place of the one written before. `until_written` is released once a write
  // holding this state (or a newer one folded into it) is in place, or failed.
  void record(TournamentFields state, std::string tournament_file, bool replaced,
              CommandCompletion::Hold until_written = nullptr);

  // Returns once everything recorded so far is on disk (or failed).
  void wait_until_written();

  // For the clean end, after the last record(): once everything is written, keeps
  // latest.json as a kept copy when the tournament's own file does not hold it
  // (the comparison a replacement uses). Returns the copy's path, or nothing when
  // there was nothing unsaved or the copy failed (logged).
  std::optional<std::string> keep_unsaved_changes();

  // How many times latest.json was written.
  int writes() const;

  const RecoveryFolder& folder() const { return recovery_; }

 private:
  struct Job {
    TournamentFields state;
    std::string tournament_file;
    bool replaced = false;
    std::vector<CommandCompletion::Hold> waiting;  // released once the job has run
  };

  void write(const Job& job);

  const RecoveryFolder recovery_;
  const Logger log_;
  const Clock clock_;

  // Worker thread only, but for keep_unsaved_changes, which reads them once the
  // worker is idle: the file of the tournament last written to latest.json.
  std::string written_file_;
  bool written_ = false;
  TournamentText text_;  // worker thread only

  CoalescingWorker<Job> worker_;  // last: started once everything above exists
};
