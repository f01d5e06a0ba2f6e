#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <vector>

#include "app/imports/import_provider.h"
#include "providers/network_error.h"
#include "support/third_provider.h"

inline void PrintTo(const ResultReport& report, std::ostream* out) {
  *out << (report.kind == ResultReport::Kind::reopen ? "reopen " : "result ") << report.match_id << " of "
       << report.teams[0] << " vs " << report.teams[1] << ", won by " << report.winner << ", games";
  for (const std::string& winner : report.game_winners) *out << ' ' << winner;
}

// A bracket service that takes results, as the sender sees it: the third
// provider with a `report` that records every try and answers with the reply
// in force (confirmed until told otherwise). While held, a report waits for
// release() or its cancel. Thread-safe; it must outlive whatever sends to it.
class ReportStub {
 public:
  ImportProvider provider() {
    ImportProvider provider = third_provider();
    provider.report = [this](const ImportSource& source, const ResultReport& report, CancelSignal* cancel) {
      return take(source, report, cancel);
    };
    return provider;
  }

  void answer(ReportReply reply) {
    std::lock_guard guard(mutex_);
    reply_ = std::move(reply);
  }
  void hold() {
    std::lock_guard guard(mutex_);
    held_ = true;
  }
  void release() {
    {
      std::lock_guard guard(mutex_);
      held_ = false;
    }
    changed_.notify_all();
  }
  // Every try, in order, and those answered confirmed.
  std::vector<ResultReport> tried() const {
    std::lock_guard guard(mutex_);
    return tried_;
  }
  std::vector<ResultReport> confirmed() const {
    std::lock_guard guard(mutex_);
    return confirmed_;
  }
  ImportSource last_source() const {
    std::lock_guard guard(mutex_);
    return source_;
  }

 private:
  ReportReply take(const ImportSource& source, const ResultReport& report, CancelSignal* cancel) {
    std::unique_lock guard(mutex_);
    tried_.push_back(report);
    source_ = source;
    while (held_) {
      if (cancel && cancel->cancelled()) throw RequestCancelled("api.bracketly.test");
      changed_.wait_for(guard, std::chrono::milliseconds(10));
    }
    if (reply_.outcome == ReportReply::Outcome::confirmed) confirmed_.push_back(report);
    return reply_;
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  ReportReply reply_;
  bool held_ = false;
  std::vector<ResultReport> tried_;
  std::vector<ResultReport> confirmed_;
  ImportSource source_;
};
