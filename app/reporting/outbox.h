#pragma once

#include <compare>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "providers/result_report.h"

// One imported tournament as a bracket service knows it.
struct ReportedTournament {
  std::string provider;  // the provider's id
  std::string code;      // the tournament code of the import

  auto operator<=>(const ReportedTournament&) const = default;
};

// One report waiting for its service, or refused by it.
struct OutboxEntry {
  enum class State { waiting, refused };
  std::uint64_t id = 0;  // names the entry in this run (the window's buttons); not kept
  ReportedTournament tournament;
  ResultReport report;
  std::string match_name;  // "Alpha vs Bravo", as the window lists it
  State state = State::waiting;
  std::string reason;  // why the last try failed or was refused
  int tries = 0;       // tries that failed so far

  bool operator==(const OutboxEntry&) const = default;
};

// The reports for bracket services, in the order they are to be sent, and for
// each tournament the outbox knows the result the service holds of each match
// (confirmed, or taken as the service's when reporting was turned on). An
// entry leaves only once the service confirmed it (or the operator dropped
// it). A match's entries are sent in order: a refused one holds back the
// match's later ones, never another match's.
//
// A plain value: the sender guards it with its lock.
class Outbox {
 public:
  using Results = std::map<std::string, ResultReport>;  // by match id

  const std::deque<OutboxEntry>& entries() const { return entries_; }
  const std::map<ReportedTournament, Results>& confirmed() const { return confirmed_; }
  bool knows(const ReportedTournament& tournament) const { return confirmed_.contains(tournament); }
  // Moves on with every change, so a caller can tell whether an edit changed anything.
  std::uint64_t revision() const { return revision_; }
  // What the service will hold once every entry of the tournament has been sent.
  Results expected(const ReportedTournament& tournament) const;

  // Reporting turned on: the service is taken to hold `results` already, and
  // nothing is sent for them.
  void take_as_held(const ReportedTournament& tournament, const Results& results);
  // The service itself has `result` for the match (it came from the service).
  void hold(const ReportedTournament& tournament, const ResultReport& result);
  // The match's result is now `result` (none: it has none). The match's entries
  // not under way are dropped; what the service must be sent to hold `result`
  // is added behind everything else: a reopen of what it holds, then the result.
  void want(const ReportedTournament& tournament, const std::string& match_id, const std::optional<ResultReport>& result,
            const std::string& match_name);
  // Reporting turned off: the tournament's entries not under way and what the
  // service holds are forgotten.
  void forget(const ReportedTournament& tournament);

  // The next entry to send: the first waiting one that leads its match, of a provider `ready` accepts.
  const OutboxEntry* next(const std::function<bool(const std::string& provider)>& ready) const;
  // While an entry is being sent, `want` and `forget` leave it in place.
  void start_sending(std::uint64_t id) { under_way_ = id; }
  void end_sending() { under_way_.reset(); }

  // The service confirmed it: what it holds is updated and the entry leaves.
  void confirmed(std::uint64_t id);
  void failed(std::uint64_t id, const std::string& reason);
  void refused(std::uint64_t id, const std::string& reason);
  // A refused entry waits again. False when there is no such entry.
  bool send_again(std::uint64_t id);
  // The operator takes the entry as done (entered on the service by hand): it
  // leaves as though confirmed. False when there is no such entry.
  bool drop(std::uint64_t id);

  // For reading a kept outbox back: appended as given, with a fresh id.
  void add_kept(OutboxEntry entry);
  void add_kept(const ReportedTournament& tournament, Results results);

 private:
  std::deque<OutboxEntry>::iterator find(std::uint64_t id);
  void apply(const OutboxEntry& entry, Results& held) const;
  bool drop_match(const ReportedTournament& tournament, const std::string& match_id);
  void append(OutboxEntry entry);

  std::deque<OutboxEntry> entries_;
  std::map<ReportedTournament, Results> confirmed_;
  std::optional<std::uint64_t> under_way_;
  std::uint64_t next_id_ = 1;
  std::uint64_t revision_ = 0;
};
