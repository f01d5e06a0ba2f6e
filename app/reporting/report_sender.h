#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/imports/import_provider.h"
#include "app/reporting/outbox.h"
#include "base/logger.h"
#include "providers/cancel_signal.h"

// Sends the outbox's reports to their bracket services on a thread of its own,
// one at a time through each provider's `report`, and keeps the outbox in its
// file: every change is written there (atomic, owner-only) before the next
// report goes out, so a report is on disk before its service hears of it and
// leaves the file only after the service confirmed it. A `retry` waits, for
// that provider only, as long as the service asked or 1 s doubling up to 60 s;
// a `refusal` stays in the outbox, refused, until sent again or dropped.
//
// Threads: the outbox and everything below it are guarded by the sender's
// lock, a leaf: held only to read or change the outbox in memory, never while
// a file is written or a report is sent, and never with another lock taken
// inside it. Any thread may call the member functions; `changed` runs on the
// sender's thread or the caller's after each change of the outbox, and must
// return at once.
class ReportSender {
 public:
  struct Timing {
    std::chrono::milliseconds first_retry{1'000};
    std::chrono::milliseconds longest_retry{60'000};
    HttpTimeouts timeouts;
  };
  // Where each provider's service is and the key its reports carry; the code is the entry's.
  using Sources = std::map<std::string, ImportSource>;
  using Changed = std::function<void()>;

  // Reads the outbox kept in `file` (empty: none is kept) and starts sending.
  // `providers`: those that take reports.
  ReportSender(std::string file, std::vector<ImportProvider> providers, Logger log, Timing timing, Changed changed);
  ~ReportSender();  // stop()
  ReportSender(const ReportSender&) = delete;
  ReportSender& operator=(const ReportSender&) = delete;

  void set_sources(Sources sources);
  // Changes the outbox in memory under the lock (`edit` must be quick); the
  // sender writes the file and sends what it now holds.
  void edit(const std::function<void(Outbox&)>& edit);
  Outbox outbox() const;
  // A refused or waiting entry is sent at once, without waiting for its provider's pause.
  void send_again(std::uint64_t id);
  void drop(std::uint64_t id);

  // The clean end: the report under way is cancelled (the outbox keeps it) and
  // the thread ends; what is not yet in the file is written first.
  void stop();

 private:
  using Clock = std::chrono::steady_clock;

  void work();
  void send(std::unique_lock<std::mutex>& lock, const OutboxEntry& entry);
  void write(std::unique_lock<std::mutex>& lock);
  void told(const std::string& provider, const ReportReply& reply);

  const std::string file_;
  const std::vector<ImportProvider> providers_;
  const Logger log_;
  const Timing timing_;
  const Changed changed_;
  CancelSignal cancel_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  Outbox outbox_;
  Sources sources_;
  bool dirty_ = false;
  bool stopping_ = false;
  std::map<std::string, Clock::time_point> paused_until_;  // by provider id
  std::map<std::string, std::chrono::milliseconds> pause_;  // by provider id: the next pause after a retry
  std::thread thread_;  // last: starts once the rest exists
};
