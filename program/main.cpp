#include <QApplication>
#include <QGuiApplication>
#include <QObject>

#include <exception>
#include <iostream>
#include <string>

#include "app/app_errors.h"
#include "app/change_pipeline.h"
#include "app/command_queue.h"
#include "app/command_line.h"
#include "app/control_state.h"
#include "app/device_registry.h"
#include "app/folders.h"
#include "app/recovery_start.h"
#include "app/recovery_writer.h"
#include "app/startup.h"
#include "app/tournament_service.h"
#include "obs/obs_connection.h"
#include "obs/program_settings_followers.h"
#include "program/quit_signals.h"
#include "stream/label_pass_queue.h"
#include "stream/label_writer.h"
#include "ui/dialogs.h"
#include "ui/ui.h"
#include "web/event_hub.h"
#include "web/web_server_thread.h"

namespace {

int run(int argc, char** argv) {
  LogFile log_file;  // outlives everything that logs
  CoreObjects core = start_core(FolderInputs::of_this_process(), log_file);
  const Logger& log = core.logger;

  QApplication::setStyle("fusion");
  QApplication application(argc, argv);

  // Before the window loads anything: a marker left behind means the last run was
  // cut short, and its recovery file may hold results no file has.
  const RecoveryFolder recovery_folder = RecoveryFolder::in(core.folders.data_folder);
  RunMarker run_marker(recovery_folder, log);
  const StartRecovery recovery = recover_last_run(*core.tournament, recovery_folder, run_marker.last_run_cut_short(),
                                                  core.config.open_file(), log);

  ControlState control_state;
  LabelWriter label_writer(log);
  RecoveryWriter recovery_writer(core.folders.data_folder, log);
  // The pass reads the side swap only once it holds the writer lock: it shows the newest sides.
  LabelPassQueue label_passes(label_writer, *core.tournament,
                              [&control_state] { return control_state.swapstate.load(); });
  // The one road: every front calls the service, and every change it makes goes
  // through this pipeline (allowed commands, labels, recovery copy, observers).
  ChangePipeline pipeline(*core.tournament, control_state, core.config, &label_passes, &recovery_writer);
  // Who may press the web controller's buttons: the window edits it through the
  // service, the web checks it and pairs phones.
  DeviceRegistry devices(join_path(core.folders.data_folder, "devices.json"), log.with_name("devices"));
  TournamentService service(*core.tournament, control_state, core.config, pipeline, log, &devices);
  QtDialogs screen_dialogs;
  HeadlessDialogs headless_dialogs;
  const bool headless = QGuiApplication::platformName() == "offscreen";
  Dialogs& dialogs = headless ? static_cast<Dialogs&>(headless_dialogs) : screen_dialogs;
  Ui window(core.config, *core.tournament, core.settings, core.folders.resource_folder, dialogs, service, pipeline,
            label_passes, log);
  window.setup(recovery);
  window.set_device_registry(devices);
  ObsConnection obs(log.with_name("obs"));
  window.set_obs_connection(&obs);
  // After each label pass that replaced files (a pass cut short included), OBS is
  // asked to show them at once; the current match's files as soon as they are
  // written, not after the rest of the folder.
  label_passes.set_after_pass([&obs](const LabelPassFiles& files) { obs.push(files); },
                              LabelPassQueue::Report::current_match_first);
  // The OBS connection and the web's access rule follow the saved program
  // settings from here on, before the web controller takes a request.
  const int settings_observer = follow_program_settings(pipeline, core.config, &obs, &devices);
  // Exit, closing the window and the quit signals all leave the event loop; the
  // run then ends below, the one way.
  QuitSignals quit_signals([&window] { window.exit_app(); });

  // Web commands are applied on the thread that owns the store (this one), not in the window.
  QObject store_context;
  CommandQueue commands(store_context, service, control_state, log);
  const ListenAddress web_address = listen_address_from_environment();
  WebServerThread thread(*core.tournament, control_state, commands, log, core.folders.resource_folder, web_address,
                         core.settings.web_allowed_hosts);
  thread.set_overlays_folder(core.folders.data_folder);
  thread.set_device_registry(&devices);
  // The live events follow every change, as one observer of the pipeline.
  const int events_observer = pipeline.add_observer([&thread](const Change& change) {
    if (!devices_only(change.stale)) thread.events().publish(change.stale, change.generation);
  });
  std::string bind_error;
  if (thread.bind(&bind_error)) {
    window.show_web_controller_link(web_address.host, thread.port());
    thread.start();
  } else {
    window.show_web_controller_unavailable();
    const WebControllerUnavailable error(web_address.port, bind_error, thread.bind_found_port_in_use());
    window.show_error("EXCEPTION", &error);
  }

  const int status = application.exec();
  // No web command is taken from here on, and those already let in are applied
  // first, so the last label pass and the kept copy hold everything that was
  // answered 200; then reads stop being served.
  control_state.commands.close(CommandQueue::apply_queued);
  window.wait_for_label_passes();
  run_marker.end_cleanly(recovery_writer.keep_unsaved_changes());
  thread.stop();
  pipeline.remove_observer(events_observer);
  pipeline.remove_observer(settings_observer);
  // OBS goes before the label passes: a pass that already took the callback ends first.
  label_passes.set_after_pass(nullptr);
  label_passes.wait_until_written();
  devices.flush();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Answered before any Qt application exists, so they need no display.
  if (const auto answer = command_line_answer(arguments_of(argc, argv))) {
    std::cout << *answer;
    return 0;
  }
  try {
    return run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "Zentrel cannot start: " << error.what() << "\n";
    return 1;
  }
}
