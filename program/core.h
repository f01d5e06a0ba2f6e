#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/commands/change_pipeline.h"
#include "app/commands/command_queue.h"
#include "app/imports/bracket_follower.h"
#include "app/persistence/config.h"
#include "app/commands/control_state.h"
#include "app/access/device_registry.h"
#include "app/startup/install_settings.h"
#include "app/persistence/recovery_start.h"
#include "app/persistence/recovery_writer.h"
#include "app/reporting/result_reporter.h"
#include "app/commands/tournament_service.h"
#include "base/logger.h"
#include "engine/tournament.h"
#include "obs/obs_connection.h"
#include "stream/countdown_ticker.h"
#include "stream/label_pass_queue.h"
#include "stream/label_writer.h"

struct CoreObjects;

// What a Core is built from. The program's are made by start-up (`for_program`);
// a test or benchmark fills in what it needs and turns the rest off.
struct CoreOptions {
  // Where recovery/ and devices.json live; empty: neither is kept.
  std::string data_folder;
  Config config;
  InstallSettings settings;
  // The service's, the queue's, the label writer's and the recovery writer's log;
  // the devices and OBS log under their own names on it.
  Logger logger;
  // Null: an empty tournament.
  std::unique_ptr<Tournament> tournament;
  // Whether the pipeline asks the label queue for passes.
  bool write_labels = true;
  // Stands in for the system's replace of a label file (tests: a reader that
  // holds files); empty: the system's.
  LabelFileReplace replace_labels;
  // Whether the pipeline keeps recovery/latest.json (needs `data_folder`).
  bool keep_recovery = true;
  // Whether the paired devices are kept in devices.json (needs `data_folder`).
  bool keep_devices = true;
  // Whether an OBS connection follows the label passes.
  bool connect_obs = true;
  // Whether the core marks the run as under way and, when the last one was cut
  // short or left unsaved changes, loads what the recovery folder kept (needs
  // recovery): the program's start, before anything else loads a tournament.
  bool recover_last_run = false;
  RecoveryWriter::Clock recovery_clock = std::chrono::system_clock::now;
  DeviceRegistry::Clock device_clock;
  int command_limit = CommandBacklog::kDefaultLimit;
  // How often an imported tournament's bracket service is polled while followed.
  BracketFollower::Timing follow_timing;
  // How the results of a tournament that reports them are sent to its service;
  // the outbox is kept in recovery/outbox.json with the recovery copy.
  ReportSender::Timing report_timing;

  // The program's own: everything start-up made, every part on.
  static CoreOptions for_program(CoreObjects&& started);
  // The store's side alone, as tests and benchmarks mostly want it: labels and,
  // in `data_folder` when one is given, the recovery copy; no devices, no OBS.
  static CoreOptions store_only(std::string data_folder = "");
};

// The store's side of the program, built in this one place for main, every
// test fixture and every benchmark: the store, the control state, the config and
// installation settings, the label writer and queue, the recovery writer, the
// pipeline, the service, the command queue, the device registry, the OBS
// connection and the countdown's ticker. Lives on the thread that owns the store, whose event loop runs
// the queued commands (move `store_context()` first where another thread plays it).
class Core {
 public:
  explicit Core(CoreOptions options = {});
  ~Core();
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  Tournament& tournament() { return *tournament_; }
  ControlState& control() { return control_; }
  Config& config() { return config_; }
  const InstallSettings& settings() const { return settings_; }
  InstallSettings& settings() { return settings_; }
  const Logger& logger() const { return log_; }
  LabelWriter& label_writer() { return label_writer_; }
  LabelPassQueue& label_passes() { return label_passes_; }
  CountdownTicker* countdown_ticker() { return countdown_ticker_.get(); }  // null without labels
  RecoveryWriter* recovery() { return recovery_.get(); }  // null without recovery
  ChangePipeline& pipeline() { return pipeline_; }
  TournamentService& service() { return service_; }
  QObject& store_context() { return store_context_; }
  CommandQueue& commands() { return commands_; }
  DeviceRegistry* devices() { return devices_.get(); }  // null without devices
  ObsConnection* obs() { return obs_.get(); }           // null without OBS
  BracketFollower& follower() { return *follower_; }
  ResultReporter& reporter() { return *reporter_; }

  // What became of the last run's results at start (`recover_last_run`).
  const StartRecovery& start_recovery() const { return start_recovery_; }

  // From here on the OBS connection and the web's access rule follow the saved
  // program settings, applied at once: OBS connects with them. Called once
  // whoever shows the connection's state follows its signals.
  void follow_program_settings();

  // The one clean end, in order: the bracket service is no longer polled; no
  // command is let in and those let in are applied; no result is sent from here
  // on (the report under way is cancelled and stays in the outbox); the last
  // label pass and the recovery copy are written and the run is marked ended;
  // `stop_fronts` runs (reads stop being served); OBS is told no more and the
  // pass under way ends; the devices are flushed.
  void shut_down(const std::function<void()>& stop_fronts = {});

 private:
  std::unique_ptr<Tournament> tournament_;
  ControlState control_;
  Config config_;
  InstallSettings settings_;
  Logger log_;
  LabelWriter label_writer_;
  std::unique_ptr<RecoveryWriter> recovery_;
  // Before the pipeline: it outlives every pass the pipeline asks for.
  LabelPassQueue label_passes_;
  // countdown.txt between passes, while the countdown runs.
  std::unique_ptr<CountdownTicker> countdown_ticker_;
  ChangePipeline pipeline_;
  TournamentService service_;
  QObject store_context_;
  CommandQueue commands_;
  std::unique_ptr<DeviceRegistry> devices_;
  std::unique_ptr<ObsConnection> obs_;
  std::unique_ptr<RunMarker> run_marker_;
  StartRecovery start_recovery_;
  std::optional<int> settings_observer_;  // the pipeline's, while settings are followed
  // Last: their poll and report under way end before the queue and the pipeline go.
  std::unique_ptr<BracketFollower> follower_;
  std::unique_ptr<ResultReporter> reporter_;
};
