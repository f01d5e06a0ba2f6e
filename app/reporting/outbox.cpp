/*
 * Keeps the queue of reports for bracket services and, per tournament, the results each service is
 * taken to hold. want() compares the new result with what the service will hold and queues only
 * the difference; next() picks an entry, and confirmed(), failed() or refused() records how
 * sending it went. Each change raises revision_, which callers use to detect edits.
 * start_sending() and end_sending() must enclose a send, so that the entry under way is not
 * removed by edits made meanwhile.
 */
#include "app/reporting/outbox.h"

#include <algorithm>
#include <set>
#include <utility>

void Outbox::apply(const OutboxEntry& entry, Results& held) const {
  if (entry.report.kind == ResultReport::Kind::reopen) {
    held.erase(entry.report.match_id);
  } else {
    held[entry.report.match_id] = entry.report;
  }
}

Outbox::Results Outbox::expected(const ReportedTournament& tournament) const {
  const auto known = confirmed_.find(tournament);
  Results held = known == confirmed_.end() ? Results{} : known->second;
  // Entries are applied to a copy in queue order, so a reopen followed by a new result ends with
  // the new result held.
  for (const OutboxEntry& entry : entries_) {
    if (entry.tournament == tournament) apply(entry, held);
  }
  return held;
}

void Outbox::take_as_held(const ReportedTournament& tournament, const Results& results) {
  ++revision_;
  // Indexing creates the tournament's record even when `results` is empty, and that record is what
  // makes knows() true. Results already held for other matches stay.
  Results& held = confirmed_[tournament];
  for (const auto& [match, result] : results) held[match] = result;
}

void Outbox::hold(const ReportedTournament& tournament, const ResultReport& result) {
  drop_match(tournament, result.match_id);
  ++revision_;
  confirmed_[tournament][result.match_id] = result;
}

bool Outbox::drop_match(const ReportedTournament& tournament, const std::string& match_id) {
  const auto dropped = std::erase_if(entries_, [&](const OutboxEntry& entry) {
    return entry.tournament == tournament && entry.report.match_id == match_id && entry.id != under_way_;
  });
  if (dropped > 0) ++revision_;
  return dropped > 0;
}

void Outbox::append(OutboxEntry entry) {
  entry.id = next_id_++;
  ++revision_;
  entries_.push_back(std::move(entry));
}

void Outbox::want(const ReportedTournament& tournament, const std::string& match_id,
                  const std::optional<ResultReport>& result, const std::string& match_name) {
  drop_match(tournament, match_id);
  // What the service holds once the entry under way (the only one left) went through.
  const Results held = expected(tournament);
  const auto holds = held.find(match_id);
  const std::optional<ResultReport> holding =
      holds == held.end() ? std::nullopt : std::optional<ResultReport>(holds->second);
  // Suppose the service holds a win for A and the result becomes a win for B: a reopen and B's
  // result are queued. If it returns to A before either is sent, drop_match() removes both, the
  // held result equals the wanted one and nothing is queued.
  if (holding == result) return;
  if (holding) {
    OutboxEntry reopen{.tournament = tournament, .report = *holding, .match_name = match_name};
    reopen.report.kind = ResultReport::Kind::reopen;
    append(std::move(reopen));
  }
  if (result) append({.tournament = tournament, .report = *result, .match_name = match_name});
}

void Outbox::forget(const ReportedTournament& tournament) {
  std::erase_if(entries_,
                [&](const OutboxEntry& entry) { return entry.tournament == tournament && entry.id != under_way_; });
  // With the record gone, a later confirmation of the entry still under way finds no tournament to
  // update.
  confirmed_.erase(tournament);
  ++revision_;
}

const OutboxEntry* Outbox::next(const std::function<bool(const std::string& provider)>& ready) const {
  std::set<std::pair<ReportedTournament, std::string>> matches_seen;
  for (const OutboxEntry& entry : entries_) {
    // Only the first entry of a match can be chosen. It enters the set even when it is refused or
    // its provider is not ready, so a refused reopen at the front also holds back the result
    // queued behind it.
    if (!matches_seen.emplace(entry.tournament, entry.report.match_id).second) continue;
    if (entry.state == OutboxEntry::State::waiting && ready(entry.tournament.provider)) return &entry;
  }
  return nullptr;
}

std::deque<OutboxEntry>::iterator Outbox::find(std::uint64_t id) {
  return std::find_if(entries_.begin(), entries_.end(), [id](const OutboxEntry& entry) { return entry.id == id; });
}

void Outbox::confirmed(std::uint64_t id) {
  const auto entry = find(id);
  if (entry == entries_.end()) return;
  // A tournament whose reporting was turned off meanwhile is not known again.
  if (const auto known = confirmed_.find(entry->tournament); known != confirmed_.end()) apply(*entry, known->second);
  entries_.erase(entry);
  ++revision_;
}

void Outbox::failed(std::uint64_t id, const std::string& reason) {
  const auto entry = find(id);
  if (entry == entries_.end()) return;
  // The state stays waiting, so next() can offer the entry again.
  ++entry->tries;
  entry->reason = reason;
  ++revision_;
}

void Outbox::refused(std::uint64_t id, const std::string& reason) {
  const auto entry = find(id);
  if (entry == entries_.end()) return;
  ++entry->tries;
  entry->state = OutboxEntry::State::refused;
  entry->reason = reason;
  ++revision_;
}

bool Outbox::send_again(std::uint64_t id) {
  const auto entry = find(id);
  if (entry == entries_.end()) return false;
  entry->state = OutboxEntry::State::waiting;
  ++revision_;
  return true;
}

bool Outbox::drop(std::uint64_t id) {
  // The service may still answer for the entry under way, so it cannot be dropped until that send
  // has ended.
  if (id == under_way_) return false;
  const auto entry = find(id);
  if (entry == entries_.end()) return false;
  confirmed(id);
  return true;
}

void Outbox::add_kept(OutboxEntry entry) { append(std::move(entry)); }

void Outbox::add_kept(const ReportedTournament& tournament, Results results) {
  confirmed_[tournament] = std::move(results);
  ++revision_;
}
