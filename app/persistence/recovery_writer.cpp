/*
 * Writes recorded tournament states to the recovery folder in the background and sets the previous
 * one aside when another tournament replaces it. record() queues a job, the worker merges or runs
 * it, and write() does the file work, logging failures instead of throwing so that the waiting
 * holds are released either way. What write() notes about its last success is read by the next
 * replacement and by keep_unsaved_changes().
 */
#include "app/persistence/recovery_writer.h"

#include <filesystem>

#include "base/file_io.h"
#include "base/logger.h"

// A state not yet taken up is replaced by a newer one, unless either is a replacement.
RecoveryWriter::RecoveryWriter(const std::string& data_folder, Logger log, Clock clock)
    : recovery_(RecoveryFolder::in(data_folder)),
      log_(std::move(log)),
      clock_(std::move(clock)),
      worker_([this](Job& job, const std::atomic<bool>&) {
                write(job);
                // Oldest first, so no change is done before one that came before it.
                for (CommandCompletion::Hold& hold : job.waiting) hold.reset();
              },
              [](Job& pending, Job& newer) {
                if (pending.replaced || newer.replaced) return false;
                // The older job's holds go in front before the state is overwritten: pending [A]
                // and newer [B] become [A, B], both released by the one write of the newer state.
                newer.waiting.insert(newer.waiting.begin(), pending.waiting.begin(), pending.waiting.end());
                pending = std::move(newer);
                return true;
              }) {}

// The worker is the last member, so it is destroyed first, while the members its jobs use still
// exist.
RecoveryWriter::~RecoveryWriter() = default;

void RecoveryWriter::record(TournamentFields state, std::string tournament_file, bool replaced,
                            CommandCompletion::Hold until_written) {
  Job job{std::move(state), std::move(tournament_file), replaced, {}};
  if (until_written) job.waiting.push_back(std::move(until_written));
  worker_.submit(std::move(job));
}

void RecoveryWriter::wait_until_written() { worker_.wait_until_idle(); }

std::optional<std::string> RecoveryWriter::keep_unsaved_changes() {
  std::string tournament_file;
  worker_.wait_until_idle();
  if (!written_) return std::nullopt;
  tournament_file = written_file_;
  try {
    if (same_tournament(recovery_.latest, tournament_file, recovery_.data_folder)) return std::nullopt;
    const std::string kept = keep_latest(recovery_, tournament_file, clock_());
    log_.info("Kept the unsaved changes as " + kept + " for the next start");
    return kept;
  } catch (const std::exception& error) {
    log_.error(std::string("The unsaved changes could not be kept: ") + error.what());
    return std::nullopt;
  }
}

int RecoveryWriter::writes() const { return static_cast<int>(worker_.runs()); }

void RecoveryWriter::write(const Job& job) {
  try {
    // Must come before the write below, which overwrites the only recovery copy of the old state.
    // If keeping it throws, that write is skipped too.
    if (job.replaced && written_ && !same_tournament(recovery_.latest, written_file_, recovery_.data_folder)) {
      const std::string kept = keep_latest(recovery_, written_file_, clock_());
      log_.info("Kept the replaced tournament's results as " + kept);
    }
    std::filesystem::create_directories(recovery_.folder);
    write_file_atomically(recovery_.latest, text_.text_of(job.state, true));
    written_file_ = job.tournament_file;
    written_ = true;
  } catch (const std::exception& error) {
    log_.error(std::string("The recovery file could not be written: ") + error.what());
  }
}
