#include <QApplication>
#include <QGuiApplication>

#include <exception>
#include <iostream>
#include <string>

#include "app/command_line.h"
#include "app/control_state.h"
#include "app/recovery_start.h"
#include "app/recovery_writer.h"
#include "app/request_registry.h"
#include "app/results_desk.h"
#include "app/startup.h"
#include "engine/errors.h"
#include "program/quit_signals.h"
#include "stream/label_writer.h"
#include "ui/dialogs.h"
#include "ui/ui.h"
#include "web/event_hub.h"
#include "web/web_command_wiring.h"
#include "web/web_server_thread.h"

namespace {

// The web controller could not start; the window works on without it.
class WebControllerUnavailable : public ZentrelError {
 public:
  explicit WebControllerUnavailable(const std::string& reason)
      : ZentrelError("The web controller could not start: " + reason) {}
  std::string kind() const override { return "WebControllerUnavailable"; }
};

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
  RequestRegistry registry;
  LabelWriter label_writer(log);
  RecoveryWriter recovery_writer(core.folders.data_folder, log);
  ResultsDesk desk(*core.tournament, control_state, &recovery_writer);
  QtDialogs screen_dialogs;
  HeadlessDialogs headless_dialogs;
  const bool headless = QGuiApplication::platformName() == "offscreen";
  Dialogs& dialogs = headless ? static_cast<Dialogs&>(headless_dialogs) : screen_dialogs;
  Ui window(core.config, *core.tournament, core.settings, core.folders.resource_folder, control_state, registry,
            dialogs, desk, label_writer, log);
  window.setup(recovery);
  const auto clean_end = [&recovery_writer, &run_marker] {
    recovery_writer.wait_until_written();
    run_marker.end_cleanly();
  };
  window.set_clean_end(clean_end);
  QuitSignals quit_signals([&window] { window.exit_app(); });

  const ListenAddress web_address = listen_address_from_environment();
  WebServerThread thread(*core.tournament, control_state, registry, log, core.folders.resource_folder, web_address,
                         core.settings.web_allowed_hosts);
  connect_web_commands(thread, window, window, registry, control_state);
  // The live events follow every change the desk records.
  desk.observe_changes(
      [&thread](StaleViews stale, std::uint64_t generation) { thread.events().publish(stale, generation); });
  std::string bind_error;
  if (thread.bind(&bind_error)) {
    window.show_web_controller_link(web_address.host, thread.port());
    thread.start();
  } else {
    window.show_web_controller_unavailable();
    const WebControllerUnavailable error(bind_error);
    window.show_error("EXCEPTION", &error);
  }

  const int status = application.exec();
  // The window was closed: end as Exit does.
  thread.stop();
  desk.observe_changes(nullptr);
  window.wait_for_label_passes();
  clean_end();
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
