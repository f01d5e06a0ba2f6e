/*
 * Sends the outbox's reports to the bracket services from one worker thread and keeps the outbox
 * file in step with memory. Callers change the outbox under mutex_, set dirty_ and wake the
 * worker; work() then writes the file, sends the next entry or sleeps until something changes or a
 * pause ends. The lock is released for file writes, requests and the changed_ callback, so the
 * state may differ after each of them and work() starts its checks afresh. A provider that asks
 * for a retry is paused alone, while others go on.
 */
#include "app/reporting/report_sender.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <utility>

#include "app/reporting/match_results.h"
#include "app/reporting/outbox_file.h"
#include "base/file_errors.h"
#include "providers/network_error.h"

namespace {

// For a reopen the score is that of the result being withdrawn, since want() copies the held
// report into it.
std::string what_of(const OutboxEntry& entry) {
  const std::string score = report_score(entry.report);
  return entry.report.kind == ResultReport::Kind::reopen ? "the reopening of " + entry.match_name + " (was " + score + ")"
                                                         : "the result " + score + " of " + entry.match_name;
}

}  // namespace

ReportSender::ReportSender(std::string file, std::vector<ImportProvider> providers, Logger log, Timing timing,
                           Changed changed)
    : file_(std::move(file)),
      providers_(std::move(providers)),
      log_(std::move(log)),
      timing_(timing),
      changed_(std::move(changed)),
      outbox_(file_.empty() ? Outbox{} : read_outbox(file_, log_)) {
  if (!outbox_.entries().empty()) {
    log_.info(std::to_string(outbox_.entries().size()) + " reports for the bracket services wait in " + file_ +
              "; sending them.");
  }
  // Started in the body, once all members are initialised, because work() uses them at once.
  thread_ = std::thread([this] { work(); });
}

ReportSender::~ReportSender() { stop(); }

void ReportSender::stop() {
  {
    std::lock_guard guard(mutex_);
    // A second call returns here, so the destructor may follow an explicit stop() without joining
    // twice.
    if (stopping_) return;
    stopping_ = true;
  }
  // Cancels the request under way, so that the join below need not wait for a service to answer.
  cancel_.cancel();
  wake_.notify_all();
  thread_.join();
}

void ReportSender::set_sources(Sources sources) {
  {
    std::lock_guard guard(mutex_);
    sources_ = std::move(sources);
  }
  wake_.notify_all();
}

void ReportSender::edit(const std::function<void(Outbox&)>& edit) {
  {
    std::lock_guard guard(mutex_);
    const std::uint64_t before = outbox_.revision();
    // Runs with the mutex held, so the callback must not call back into the sender: the mutex is
    // not recursive and would deadlock. changed_ is called after the lock is released and may read
    // outbox().
    edit(outbox_);
    if (outbox_.revision() == before) return;
    dirty_ = true;
  }
  wake_.notify_all();
  if (changed_) changed_();
}

Outbox ReportSender::outbox() const {
  std::lock_guard guard(mutex_);
  return outbox_;
}

void ReportSender::send_again(std::uint64_t id) {
  {
    std::lock_guard guard(mutex_);
    const auto entry = std::find_if(outbox_.entries().begin(), outbox_.entries().end(),
                                    [id](const OutboxEntry& candidate) { return candidate.id == id; });
    if (entry == outbox_.entries().end()) return;
    // Ends the provider's pause as well; otherwise the entry would wait out an earlier failure's
    // delay although the operator asked for it now.
    paused_until_.erase(entry->tournament.provider);
    pause_.erase(entry->tournament.provider);
    outbox_.send_again(id);
    dirty_ = true;
  }
  wake_.notify_all();
  if (changed_) changed_();
}

void ReportSender::drop(std::uint64_t id) {
  {
    std::lock_guard guard(mutex_);
    if (!outbox_.drop(id)) return;
    dirty_ = true;
  }
  wake_.notify_all();
  if (changed_) changed_();
}

void ReportSender::work() {
  std::unique_lock lock(mutex_);
  while (true) {
    // The file first: a report is on disk before it is sent, and an entry gone
    // from memory is gone from the file before the next one goes out.
    if (dirty_) {
      write(lock);
      continue;
    }
    // Checked after dirty_, so the last changes get their write before the thread ends, while
    // entries not yet sent stay in the outbox.
    if (stopping_) return;
    const Clock::time_point now = Clock::now();
    const OutboxEntry* next = outbox_.next([&](const std::string& provider) {
      const auto paused = paused_until_.find(provider);
      return paused == paused_until_.end() || paused->second <= now;
    });
    if (next) {
      send(lock, *next);
      continue;
    }
    std::optional<Clock::time_point> soonest;
    for (const auto& [provider, until] : paused_until_) {
      // Pauses that have run out remain in the map. They have to be skipped, or wait_until() would
      // return at once and the loop would spin.
      if (until > now && (!soonest || until < *soonest)) soonest = until;
    }
    if (soonest) {
      wake_.wait_until(lock, *soonest);
    } else {
      wake_.wait(lock);
    }
  }
}

void ReportSender::write(std::unique_lock<std::mutex>& lock) {
  // Cleared before the copy is taken and the lock released: an edit during the write sets it again
  // and so gets a write of its own.
  dirty_ = false;
  if (file_.empty()) return;
  const Outbox kept = outbox_;
  lock.unlock();
  try {
    std::error_code ignored;  // a folder that cannot be made fails the write below
    std::filesystem::create_directories(std::filesystem::path(file_).parent_path(), ignored);
    write_outbox(file_, kept);
  } catch (const FileWriteError& error) {
    log_.error(std::string("The results waiting for the bracket services cannot be kept: ") + error.what());
  }
  lock.lock();
}

void ReportSender::send(std::unique_lock<std::mutex>& lock, const OutboxEntry& next) {
  // Copied because `next` points into the outbox, which other threads may change once the lock is
  // released and from which confirmed() erases the entry.
  const OutboxEntry entry = next;
  const std::string& provider_id = entry.tournament.provider;
  const auto provider = std::find_if(providers_.begin(), providers_.end(),
                                     [&](const ImportProvider& candidate) { return candidate.id == provider_id; });
  ImportSource source;
  if (const auto known = sources_.find(provider_id); known != sources_.end()) source = known->second;
  source.code = entry.tournament.code;
  source.timeouts = timing_.timeouts;
  std::string unsendable;
  // A report that cannot be sent at all is refused, not retried: waiting would not bring a missing
  // key or an unknown provider. It then holds back only its own match.
  if (provider == providers_.end() || !provider->report) {
    unsendable = "Zentrel cannot report results to \"" + provider_id + "\"";
  } else {
    unsendable = missing_key(*provider, source);
  }
  if (!unsendable.empty()) {
    outbox_.refused(entry.id, unsendable);
    log_.warning("Not sent: " + what_of(entry) + " (" + unsendable + "). It is kept until sent again or dropped.");
    dirty_ = true;
    lock.unlock();
    if (changed_) changed_();
    lock.lock();
    return;
  }
  // Set before the unlock, so that want(), forget() and drop() leave this entry alone while the
  // request runs.
  outbox_.start_sending(entry.id);
  lock.unlock();
  ReportReply reply;
  bool cancelled = false;
  try {
    reply = provider->report(source, entry.report, &cancel_);
  } catch (const RequestCancelled&) {
    cancelled = true;
  } catch (const std::exception& error) {
    // Other exceptions count as a failure that may pass, so the entry stays waiting and the
    // provider is paused.
    reply = {ReportReply::Outcome::retry, error.what(), {}};
  }
  lock.lock();
  // Has to come before the early return for a cancelled send as well, or the entry would stay
  // marked as under way.
  outbox_.end_sending();
  if (cancelled) return;  // the clean end: the entry waits for the next start
  switch (reply.outcome) {
    case ReportReply::Outcome::confirmed:
      outbox_.confirmed(entry.id);
      log_.info(provider->name + " took " + what_of(entry) + ".");
      break;
    case ReportReply::Outcome::retry:
      outbox_.failed(entry.id, reply.reason);
      break;
    case ReportReply::Outcome::refused:
      outbox_.refused(entry.id, reply.reason);
      log_.warning(provider->name + " refused " + what_of(entry) + ": " + reply.reason +
                   ". It is kept until sent again or dropped.");
      break;
  }
  // Sets the pause that the warning below reads from paused_until_.
  told(provider_id, reply);
  if (reply.outcome == ReportReply::Outcome::retry) {
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(paused_until_[provider_id] - Clock::now());
    // Adding 999 rounds up to whole seconds: 1500 ms is logged as 2 s, where plain division would
    // give 1 s.
    log_.warning(provider->name + " did not take " + what_of(entry) + " (" + reply.reason + "); next try in " +
                 std::to_string((wait.count() + 999) / 1000) + " s.");
  }
  dirty_ = true;
  lock.unlock();
  if (changed_) changed_();
  lock.lock();
}

// A retry pauses the provider, longer each time in a row; anything else ends the pause.
void ReportSender::told(const std::string& provider, const ReportReply& reply) {
  if (reply.outcome != ReportReply::Outcome::retry) {
    paused_until_.erase(provider);
    pause_.erase(provider);
    return;
  }
  // try_emplace keeps a pause already there, so only the first retry in a row starts from
  // first_retry. With 5 s first and 60 s longest, the waits are 5, 10, 20, 40, 60 and 60 s. A
  // retry_after from the service sets this wait instead, but the stored pause still doubles.
  auto& pause = pause_.try_emplace(provider, timing_.first_retry).first->second;
  const std::chrono::milliseconds wait = reply.retry_after.count() > 0 ? reply.retry_after : pause;
  paused_until_[provider] = Clock::now() + wait;
  pause = std::min(pause * 2, timing_.longest_retry);
}
