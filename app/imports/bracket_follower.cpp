/*
 * Runs a repeating cycle: a single-shot timer calls poll(), a worker fetches the bracket, polled()
 * queues it as an update, and the merge reports back through merged(). Both polled() and failed()
 * restart the timer, so the delay counts from the end of one poll to the start of the next.
 * Pipeline changes come in through follow(), which begins or halts the cycle. round_ ties the
 * steps together: callbacks carry the number they started with and do nothing once begin() or
 * halt() has moved it on.
 */
#include "app/imports/bracket_follower.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "app/commands/change.h"
#include "app/commands/change_pipeline.h"
#include "app/commands/command_queue.h"
#include "app/imports/import_providers.h"
#include "app/persistence/config.h"
#include "app/startup/install_settings.h"
#include "engine/tournament.h"
#include "providers/network_error.h"

namespace {

// Null stands both for an unknown id and for a provider without a follow function, so callers
// treat the two alike.
const ImportProvider* followable(const std::string& id) {
  for (const ImportProvider& provider : import_providers()) {
    if (provider.id == id && provider.follow) return &provider;
  }
  return nullptr;
}

// The exception has to be rethrown to reach its text. Trailing full stops and spaces come off
// because failed() puts the text in the middle of its own log line: "timed out. " becomes "timed
// out".
std::string reason_of(std::exception_ptr failure) {
  std::string why;
  try {
    std::rethrow_exception(std::move(failure));
  } catch (const std::exception& error) {
    why = error.what();
  } catch (...) {
    why = "unknown failure";
  }
  while (!why.empty() && (why.back() == '.' || why.back() == ' ')) why.pop_back();
  return why;
}

FollowStatus status_of(FollowStatus::State state, const std::string& service) {
  FollowStatus status;
  status.state = state;
  status.service = service;
  return status;
}

// A failure raised by the follower itself, before any request.
class FollowRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace

BracketFollower::BracketFollower(const Tournament& tournament, const Config& config, const InstallSettings& settings,
                                 CommandQueue& commands, const ControlState& control, ChangePipeline& pipeline,
                                 Logger log, Timing timing)
    : tournament_(tournament),
      config_(config),
      settings_(settings),
      commands_(commands),
      control_(control),
      pipeline_(pipeline),
      log_(std::move(log)),
      timing_(timing),
      delay_(timing.interval) {
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
  pipeline_observer_ = pipeline_.add_observer([this](const Change& change) { follow(change); });
}

BracketFollower::~BracketFollower() { stop(); }

int BracketFollower::add_observer(Observer observer) {
  observers_.emplace(next_observer_, std::move(observer));
  return next_observer_++;
}

void BracketFollower::remove_observer(int id) { observers_.erase(id); }

void BracketFollower::stop() {
  // The destructor calls stop() as well, so a second call must find nothing left to do.
  if (stopped_) return;
  stopped_ = true;
  pipeline_.remove_observer(pipeline_observer_);
  halt();
}

void BracketFollower::set_status(FollowStatus status) {
  // Filled in here for every caller, so a status that differs only in its number of differences
  // still reaches the observers.
  status.differences = static_cast<int>(differences_.list().size());
  if (status == status_) return;
  status_ = std::move(status);
  for (const auto& [id, observer] : observers_) observer();
}

// Another tournament starts following afresh; "Follow" turned on or off starts or ends it.
void BracketFollower::follow(const Change& change) {
  const bool replaced = includes(change.stale, StaleViews::replaced);
  if (!replaced && !includes(change.stale, StaleViews::settings)) return;
  std::optional<BracketSource> source;
  {
    // The source is copied under the lock, so the rest of the method works without holding it.
    auto guard = tournament_.lock();
    source = tournament_.bracket_source;
  }
  const ImportProvider* provider = source ? followable(source->provider) : nullptr;
  if (replaced || !provider || !source->follow) {
    // Halting comes before clearing: it moves round_ on, so an update still queued from the old
    // round cannot fill the list again.
    halt();
    differences_.clear();
  }
  if (!provider) {
    set_status({});
    return;
  }
  if (!source->follow) {
    set_status(status_of(FollowStatus::State::off, provider->name));
    return;
  }
  // When another setting changed while following, provider_ is still set, and the running poll and
  // its delay are left alone.
  if (!provider_) begin(*provider, *source);
}

void BracketFollower::begin(const ImportProvider& provider, const BracketSource& source) {
  ++round_;
  provider_ = provider;
  source_ = source;
  delay_ = timing_.interval;
  log_.info("Following " + provider.name + " (tournament " + source.code + "): an update every " +
            std::to_string(timing_.interval.count() / 1000) + " s.");
  set_status(status_of(FollowStatus::State::followed, provider.name));
  timer_.start(delay_);
}

void BracketFollower::halt() {
  // The cancelled job still delivers its outcome later, through the event loop; the new number is
  // what makes that delivery count for nothing.
  ++round_;
  timer_.stop();
  job_.cancel();
  if (provider_) log_.info("Stopped following " + provider_->name + ".");
  provider_.reset();
  source_.reset();
}

void BracketFollower::poll() {
  if (!provider_ || stopped_) return;
  // A poll of an earlier round still ending: try again at the next tick.
  if (job_.running()) {
    timer_.start(delay_);
    return;
  }
  // Built anew for each poll, so it reflects the configuration at that time; the tournament code
  // comes from the source kept by begin().
  ImportSource source = service_source(*provider_, config_, settings_);
  source.code = source_->code;
  source.timeouts = timing_.timeouts;
  // A missing key takes the ordinary failure path without a request, so it shows in the status and
  // is checked again after the delay.
  if (const std::string missing = missing_key(*provider_, source); !missing.empty()) {
    failed(std::make_exception_ptr(FollowRefused(missing)));
    return;
  }
  const std::uint64_t round = round_;
  // Read before the request goes out, so the queued update carries the generation the poll was
  // made for, not that of a tournament opened meanwhile.
  const std::uint64_t generation = control_.tournament_generation.load();
  job_.start(
      [follow = provider_->follow, source, round, generation, this](CancelSignal& cancel) -> BackgroundJob::Finish {
        // This runs on the worker and uses only captured copies; the members are first touched in
        // the returned step, back on the job's own thread.
        auto view = std::make_shared<const BracketView>(follow(source, &cancel));
        return [this, view, round, generation] {
          if (round == round_) polled(view, generation);
        };
      },
      [this, round](std::exception_ptr failure) {
        if (round == round_) failed(failure);
      });
}

void BracketFollower::polled(std::shared_ptr<const BracketView> view, std::uint64_t generation) {
  // An empty reply is taken for a service in trouble, not a bracket without matches.
  if (view->matches.empty()) {
    failed(std::make_exception_ptr(FollowRefused(provider_->name + " sent no matches")));
    return;
  }
  auto update = std::make_shared<BracketUpdate>();
  update->view = std::move(view);
  update->service = provider_->name;
  const std::uint64_t round = round_;
  // The update may wait in the queue longer than this follower lives.
  update->merged = [this, round, alive = std::weak_ptr<const bool>(alive_)](const BracketMerge& merge) {
    if (!alive.expired() && round == round_) merged(merge);
  };
  // A full queue drops this poll; the next one brings the same news.
  (void)commands_.submit(std::move(update), generation);
  // Has to come before set_status(), which overwrites the earlier state that tells a recovery from
  // an ordinary poll.
  if (status_.state == FollowStatus::State::failed) log_.info(provider_->name + " answers again.");
  delay_ = timing_.interval;
  FollowStatus status = status_of(FollowStatus::State::followed, provider_->name);
  // The time the reply was handled; its merge may still be waiting in the queue.
  status.last_update = std::chrono::steady_clock::now();
  set_status(status);
  timer_.start(delay_);
}

void BracketFollower::failed(std::exception_ptr failure) {
  if (!provider_) return;
  const std::string why = reason_of(failure);
  // status_ still holds the previous outcome here. With an interval of 15 s and a longest delay of
  // 120 s, failures in a row wait 15, 30, 60, 120 and then 120 s again.
  delay_ = std::min(status_.state == FollowStatus::State::failed ? delay_ * 2 : timing_.interval, timing_.longest);
  log_.warning("The " + provider_->name + " update failed: " + why +
               ". The tournament is left as it was; next try in " +
               std::to_string(delay_.count() / 1000) + " s.");
  FollowStatus status = status_of(FollowStatus::State::failed, provider_->name);
  // status_of() starts from a blank status, so the time of the last good update is carried over by
  // hand.
  status.last_update = status_.last_update;
  status.error = why;
  set_status(status);
  timer_.start(delay_);
}

void BracketFollower::merged(const BracketMerge& merge) {
  const std::string service = provider_ ? provider_->name : status_.service;
  // set() returns only what the list did not hold before, so a lasting difference is logged once
  // and not after every poll.
  for (const BracketDifference& added : differences_.set(service, merge.differences)) {
    log_.warning("Differs from " + service + ": " + added.text + ".");
  }
  set_status(status_);
}
