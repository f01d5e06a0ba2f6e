/*
 * Writes the recovery copy on a worker thread, so that record() only queues a state and returns.
 * run() takes the jobs oldest first and calls write() with the mutex released. The one condition
 * variable serves both the worker and the callers waiting for it, hence notify_all throughout.
 */
#include "app/recovery_writer.h"

#include <filesystem>

#include "app/file_io.h"
#include "app/logger.h"
#include "app/tournament_file.h"

RecoveryWriter::RecoveryWriter(const std::string& data_folder, Logger log, Clock clock)
    : recovery_(RecoveryFolder::in(data_folder)), log_(std::move(log)), clock_(std::move(clock)), worker_([this] { run(); }) {}

// The worker returns only when the queue is empty, so states recorded earlier are still handled
// before join returns.
RecoveryWriter::~RecoveryWriter() {
  {
    std::lock_guard guard(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void RecoveryWriter::record(TournamentFields state, std::string tournament_file, bool replaced) {
  Job job{std::move(state), std::move(tournament_file), replaced};
  {
    std::lock_guard guard(mutex_);
    // Of several plain states in a row only the newest matters, so it overwrites the waiting one.
    // A job with `replaced` set stays separate, because write() must first put the old
    // tournament's last state on disk: with A and a replacing R queued, B and then C leave A, R,
    // C.
    if (!replaced && !jobs_.empty() && !jobs_.back().replaced) {
      jobs_.back() = std::move(job);
    } else {
      jobs_.push_back(std::move(job));
    }
  }
  changed_.notify_all();
}

void RecoveryWriter::wait_until_written() {
  std::unique_lock guard(mutex_);
  changed_.wait(guard, [this] { return jobs_.empty() && !busy_; });
}

std::optional<std::string> RecoveryWriter::keep_unsaved_changes() {
  std::string tournament_file;
  {
    std::unique_lock guard(mutex_);
    changed_.wait(guard, [this] { return jobs_.empty() && !busy_; });
    if (!written_) return std::nullopt;
    tournament_file = written_file_;
  }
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

int RecoveryWriter::writes() const {
  std::lock_guard guard(mutex_);
  return writes_;
}

void RecoveryWriter::run() {
  std::unique_lock guard(mutex_);
  while (true) {
    changed_.wait(guard, [this] { return stopping_ || !jobs_.empty(); });
    if (jobs_.empty()) return;  // stopping, nothing left
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // The job has already left jobs_, so busy_ is what keeps the waiting callers from returning in
    // the middle of its write.
    busy_ = true;
    guard.unlock();
    write(job);
    guard.lock();
    busy_ = false;
    ++writes_;
    changed_.notify_all();
  }
}

void RecoveryWriter::write(const Job& job) {
  try {
    // Comes before the write below, which puts the new tournament in place of these results. If
    // keeping them throws, that write is skipped too.
    if (job.replaced && written_ && !same_tournament(recovery_.latest, written_file_, recovery_.data_folder)) {
      const std::string kept = keep_latest(recovery_, written_file_, clock_());
      log_.info("Kept the replaced tournament's results as " + kept);
    }
    std::filesystem::create_directories(recovery_.folder);
    write_file_atomically(recovery_.latest, tournament_file_text(job.state, true));
    written_file_ = job.tournament_file;
    written_ = true;
  } catch (const std::exception& error) {
    log_.error(std::string("The recovery file could not be written: ") + error.what());
  }
}
