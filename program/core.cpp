#include "program/core.h"

#include "obs/program_settings_followers.h"

#include "app/persistence/recovery_files.h"
#include "app/startup/folders.h"
#include "app/startup/startup.h"

CoreOptions CoreOptions::for_program(CoreObjects&& started) {
  CoreOptions options;
  options.data_folder = started.folders.data_folder;
  options.config = std::move(started.config);
  options.settings = std::move(started.settings);
  options.logger = started.logger;
  options.tournament = std::move(started.tournament);
  options.recover_last_run = true;
  return options;
}

CoreOptions CoreOptions::store_only(std::string data_folder) {
  CoreOptions options;
  options.data_folder = std::move(data_folder);
  options.keep_devices = false;
  options.connect_obs = false;
  return options;
}

namespace {

std::unique_ptr<RecoveryWriter> recovery_writer_of(const CoreOptions& options) {
  if (!options.keep_recovery || options.data_folder.empty()) return nullptr;
  return std::make_unique<RecoveryWriter>(options.data_folder, options.logger, options.recovery_clock);
}

std::unique_ptr<DeviceRegistry> device_registry_of(const CoreOptions& options) {
  if (!options.keep_devices || options.data_folder.empty()) return nullptr;
  return std::make_unique<DeviceRegistry>(join_path(options.data_folder, "devices.json"),
                                          options.logger.with_name("devices"), options.device_clock);
}

}  // namespace

Core::Core(CoreOptions options)
    : tournament_(options.tournament ? std::move(options.tournament) : std::make_unique<Tournament>()),
      config_(std::move(options.config)),
      settings_(std::move(options.settings)),
      log_(options.logger),
      label_writer_(log_, std::move(options.replace_labels)),
      recovery_(recovery_writer_of(options)),
      // The pass reads the side swap only once it holds the writer lock: it shows the newest sides.
      label_passes_(label_writer_, *tournament_, [this] { return control_.swapstate.load(); }),
      countdown_ticker_(options.write_labels ? std::make_unique<CountdownTicker>(label_writer_, *tournament_)
                                             : nullptr),
      pipeline_(*tournament_, control_, config_, options.write_labels ? &label_passes_ : nullptr, recovery_.get()),
      service_(*tournament_, control_, config_, pipeline_, log_),
      commands_(store_context_, service_, control_, log_, options.command_limit) {
  if (options.recover_last_run && recovery_) {
    // A marker left behind means the last run was cut short, and its recovery file
    // may hold results no file has.
    const RecoveryFolder folder = RecoveryFolder::in(options.data_folder);
    run_marker_ = std::make_unique<RunMarker>(folder, log_);
    start_recovery_ =
        recover_last_run(*tournament_, folder, run_marker_->last_run_cut_short(), config_.open_file(), log_);
  }
  // The ticker reads the countdown again after every change that may have moved it.
  if (countdown_ticker_) {
    pipeline_.add_observer([ticker = countdown_ticker_.get()](const Change& change) {
      if (includes(change.stale, StaleViews::crew | StaleViews::replaced)) ticker->follow();
    });
  }
  // After the recovery, whose lines the log has first.
  devices_ = device_registry_of(options);
  service_.set_device_registry(devices_.get());
  if (options.connect_obs) {
    obs_ = std::make_unique<ObsConnection>(log_.with_name("obs"));
    // After each label pass that replaced files (a pass cut short included), OBS is
    // asked to show them at once; the current match's files as soon as they are
    // written, not after the rest of the folder.
    label_passes_.set_after_pass([obs = obs_.get()](const LabelPassFiles& files) { obs->push(files); },
                                 LabelPassQueue::Report::current_match_first);
    if (countdown_ticker_) {
      countdown_ticker_->set_after_write([obs = obs_.get()](const LabelPassFiles& files) { obs->push(files); });
    }
  }
  follower_ = std::make_unique<BracketFollower>(*tournament_, config_, settings_, commands_, control_, pipeline_,
                                                log_, options.follow_timing);
  // After the recovery: a result the last run recorded but had not put in the outbox is reported now.
  const std::string outbox_file =
      recovery_ ? join_path(RecoveryFolder::in(options.data_folder).folder, "outbox.json") : std::string();
  reporter_ = std::make_unique<ResultReporter>(*tournament_, config_, settings_, pipeline_, outbox_file, log_,
                                               options.report_timing);
}

void Core::follow_program_settings() {
  if (settings_observer_) return;
  settings_observer_ = ::follow_program_settings(pipeline_, config_, obs_.get(), devices_.get());
}

Core::~Core() {
  // OBS goes before the label passes: a pass that already took the callback ends first.
  if (!obs_) return;
  if (countdown_ticker_) countdown_ticker_->set_after_write(nullptr);
  label_passes_.set_after_pass(nullptr);
  label_passes_.wait_until_written();
}

void Core::shut_down(const std::function<void()>& stop_fronts) {
  follower_->stop();
  // No web command is taken from here on, and those already let in are applied
  // first, so the last label pass and the kept copy hold everything that was
  // answered 200; then reads stop being served.
  control_.commands.close(CommandQueue::apply_queued);
  // With the results of those commands in the outbox file; the report under way is cancelled and kept.
  reporter_->stop();
  label_passes_.wait_until_written();
  if (run_marker_) run_marker_->end_cleanly(recovery_->keep_unsaved_changes());
  if (stop_fronts) stop_fronts();
  if (settings_observer_) pipeline_.remove_observer(*settings_observer_);
  settings_observer_.reset();
  // OBS goes before the label passes: a pass that already took the callback ends first.
  if (countdown_ticker_) countdown_ticker_->set_after_write(nullptr);
  label_passes_.set_after_pass(nullptr);
  label_passes_.wait_until_written();
  if (devices_) devices_->flush();
}
