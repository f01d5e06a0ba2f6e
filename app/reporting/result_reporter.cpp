/*
 * Turns changes of the open tournament into edits of the sender's outbox. follow() decides whether
 * reporting starts, stops or goes on; begin() sets the baseline `told_`, and report_changes()
 * passes on only the difference between that baseline and the current results, moving the baseline
 * along. News comes back the other way: the sender's callback is queued to the receiver, and
 * sender_changed() then copies the outbox into `entries_` and tells the observers. `told_` has
 * meaning only for the tournament in `reporting_`, so begin() must follow each change of it.
 */
#include "app/reporting/result_reporter.h"

#include <QMetaObject>

#include <algorithm>
#include <utility>

#include "app/commands/change.h"
#include "app/commands/change_pipeline.h"
#include "app/imports/import_providers.h"
#include "app/persistence/config.h"
#include "app/reporting/match_results.h"
#include "app/startup/install_settings.h"
#include "engine/tournament.h"

namespace {

// A provider without a `report` function is left out, so reported_tournament() finds no match for
// its tournaments and they are not reported.
std::vector<ImportProvider> reporting_providers() {
  std::vector<ImportProvider> reporting;
  for (const ImportProvider& provider : import_providers()) {
    if (provider.report) reporting.push_back(provider);
  }
  return reporting;
}

}  // namespace

ResultReporter::ResultReporter(const Tournament& tournament, const Config& config, const InstallSettings& settings,
                               ChangePipeline& pipeline, std::string outbox_file, Logger log,
                               ReportSender::Timing timing)
    : tournament_(tournament),
      config_(config),
      settings_(settings),
      pipeline_(pipeline),
      log_(std::move(log)),
      providers_(reporting_providers()),
      receiver_(std::make_unique<QObject>()) {
  // The sender's news reaches this thread through the receiver; once the
  // receiver is gone, what is still posted to it is dropped.
  sender_ = std::make_unique<ReportSender>(std::move(outbox_file), providers_, log_, timing, [this] {
    // Queued even when the callback runs on this thread: an edit() made here returns before the
    // observers hear of it, and the sender's callback itself returns at once.
    QMetaObject::invokeMethod(receiver_.get(), [this] { sender_changed(); }, Qt::QueuedConnection);
  });
  sender_->set_sources(sources());
  const Outbox kept = sender_->outbox();
  entries_.assign(kept.entries().begin(), kept.entries().end());
  pipeline_observer_ = pipeline_.add_observer([this](const Change& change) { follow(change); });
  // The tournament the core started with (a recovered one): what a cut-short
  // run did not get into the outbox is reported now.
  reporting_ = reported_tournament();
  // Passing true lets begin() go on from what the outbox already knows; with false, results not
  // yet reported would be taken as held by the service and never sent.
  begin(true);
}

ResultReporter::~ResultReporter() { stop(); }

void ResultReporter::stop() {
  // The destructor calls stop() again after an explicit one, so the second call must do nothing.
  if (stopped_) return;
  stopped_ = true;
  pipeline_.remove_observer(pipeline_observer_);
  sender_->stop();
}

int ResultReporter::add_observer(Observer observer) {
  // Ids count up and are not reused, so removing an observer twice cannot hit a later one.
  observers_.emplace(next_observer_, std::move(observer));
  return next_observer_++;
}

void ResultReporter::remove_observer(int id) { observers_.erase(id); }

void ResultReporter::send_again(std::uint64_t id) { sender_->send_again(id); }

void ResultReporter::drop(std::uint64_t id) { sender_->drop(id); }

ReportSender::Sources ResultReporter::sources() const {
  ReportSender::Sources sources;
  for (const ImportProvider& provider : providers_) sources.emplace(provider.id, service_source(provider, config_, settings_));
  return sources;
}

std::string ResultReporter::service_name(const std::string& provider) const {
  for (const ImportProvider& candidate : providers_) {
    if (candidate.id == provider) return candidate.name;
  }
  return provider;
}

std::vector<ReportStatus> ResultReporter::status() const {
  std::vector<ReportStatus> status;
  // Finds the service's status or appends a new one. The reference holds only until the next
  // append, so each caller uses it before calling again.
  const auto of = [&](const std::string& provider) -> ReportStatus& {
    const std::string name = service_name(provider);
    const auto known = std::find_if(status.begin(), status.end(), [&](const ReportStatus& s) { return s.service == name; });
    if (known != status.end()) return *known;
    return status.emplace_back(ReportStatus{name});
  };
  // Listed even without entries: a count of 0 then reads as all results sent.
  if (reporting_) of(reporting_->provider);
  for (const OutboxEntry& entry : entries_) {
    ReportStatus& service = of(entry.tournament.provider);
    if (entry.state == OutboxEntry::State::refused) {
      service.refusal = entry.reason.empty() ? "no reason given" : entry.reason;
    } else {
      ++service.waiting;
    }
  }
  return status;
}

std::optional<ReportedTournament> ResultReporter::reported_tournament() const {
  const auto& source = tournament_.bracket_source;
  if (!source || !source->report) return std::nullopt;
  const bool takes_reports = std::any_of(providers_.begin(), providers_.end(),
                                         [&](const ImportProvider& provider) { return provider.id == source->provider; });
  if (!takes_reports) return std::nullopt;
  return ReportedTournament{source->provider, source->code};
}

void ResultReporter::follow(const Change& change) {
  const bool replaced = includes(change.stale, StaleViews::replaced);
  // The sources are built from the config and the settings, so they are renewed before any new
  // report is queued below.
  if (replaced || includes(change.stale, StaleViews::program_settings)) sender_->set_sources(sources());
  if (!change.tournament_changed) return;
  const std::optional<ReportedTournament> now = reported_tournament();
  // A replacement counts even when the provider and code stay the same, because the newly opened
  // data may hold other results and `told_` must be rebuilt.
  if (replaced || now != reporting_) {
    // Turned off: what waits for this tournament is not sent.
    if (!replaced && reporting_) {
      std::size_t dropped = 0;
      // Must run while `reporting_` still names the old tournament. After a replacement this is
      // skipped, and the earlier tournament's reports stay in the outbox.
      sender_->edit([&](Outbox& outbox) {
        const std::size_t before = outbox.entries().size();
        outbox.forget(*reporting_);
        dropped = before - outbox.entries().size();
      });
      log_.info("Stopped reporting results to " + service_name(reporting_->provider) + "; " +
                std::to_string(dropped) + (dropped == 1 ? " report" : " reports") + " not sent dropped.");
    }
    reporting_ = now;
    begin(replaced);
    tell();
    return;
  }
  if (reporting_) report_changes(change.command == "bracket_update");
}

// Reporting starts for the open tournament: a tournament the outbox knows (a
// restart, Open of a file that reported before) goes on from what the outbox was
// told; any other starts from the results it holds now, taken as the service's.
void ResultReporter::begin(bool replaced) {
  told_.clear();
  if (!reporting_) return;
  const Outbox::Results results = match_results(tournament_);
  bool known = false;
  sender_->edit([&](Outbox& outbox) {
    // Turning reporting on for the tournament already open passes false, so the outbox's earlier
    // knowledge is set aside and the present results become the new baseline.
    known = replaced && outbox.knows(*reporting_);
    if (!known) outbox.take_as_held(*reporting_, results);
    told_ = outbox.expected(*reporting_);
  });
  if (!known) {
    const std::string service = service_name(reporting_->provider);
    log_.info("Reporting results to " + service + " (tournament " + reporting_->code + "); " +
              std::to_string(results.size()) + (results.size() == 1 ? " match" : " matches") +
              " finished so far are taken as " + service + " has them.");
  }
  // For a known tournament this catches up: a match finished since the outbox was last told
  // differs from `told_` and is reported now.
  report_changes(false);
}

void ResultReporter::report_changes(bool from_service) {
  const Outbox::Results results = match_results(tournament_);
  struct Want {
    std::string match_id;
    std::optional<ResultReport> result;
    bool held;  // the service told it
  };
  std::vector<Want> wants;
  for (const auto& [id, result] : results) {
    const auto told = told_.find(id);
    if (told != told_.end() && told->second == result) continue;
    // Only a match not told before can be held. If `told_` has A as 2-0 and a bracket update
    // brings A as 2-1 and a new B as 2-0, B is held while A goes out as a changed result.
    wants.push_back({id, result, from_service && told == told_.end()});
    told_[id] = result;
  }
  // A match removed from the tournament is left as the service has it.
  for (auto told = told_.begin(); told != told_.end();) {
    // What passes this test was told as finished, has no result now and still exists, such as a
    // match reopened by an undo. It is wanted without a result and leaves `told_`, so finishing it
    // again counts as new.
    if (results.contains(told->first) || !tournament_.matches.find(told->first)) {
      ++told;
      continue;
    }
    wants.push_back({told->first, std::nullopt, false});
    told = told_.erase(told);
  }
  // Most important for changes that touch no result: without an edit the sender has nothing to
  // write or send.
  if (wants.empty()) return;
  std::vector<std::string> names;
  // The names are looked up before the edit, which runs under the sender's lock and must be quick.
  for (const Want& want : wants) names.push_back(match_name(tournament_, want.match_id));
  sender_->edit([&](Outbox& outbox) {
    for (std::size_t i = 0; i < wants.size(); ++i) {
      if (wants[i].held) {
        outbox.hold(*reporting_, *wants[i].result);
      } else {
        outbox.want(*reporting_, wants[i].match_id, wants[i].result, names[i]);
      }
    }
  });
}

void ResultReporter::sender_changed() {
  // Takes the whole outbox as it is now, so news that arrives late or in a bunch still leaves
  // `entries_` current.
  const Outbox outbox = sender_->outbox();
  entries_.assign(outbox.entries().begin(), outbox.entries().end());
  tell();
}

void ResultReporter::tell() {
  for (const auto& [id, observer] : observers_) observer();
}
