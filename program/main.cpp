#include <QApplication>
#include <QGuiApplication>

#include <exception>
#include <string>
#include <utility>

#include "app/startup/app_errors.h"
#include "app/startup/command_line.h"
#include "app/startup/folders.h"
#include "app/startup/startup.h"
#include "base/tls_configuration.h"
#include "program/console_print.h"
#include "program/core.h"
#include "program/live_events.h"
#include "program/quit_signals.h"
#include "ui/dialogs.h"
#include "ui/ui.h"
#include "web/web_server_thread.h"

namespace {

int run(int argc, char** argv) {
  keep_tls_configuration_in_program_folder();
  LogFile log_file;  // outlives everything that logs
  CoreObjects started = start_core(FolderInputs::of_this_process(), log_file);
  const Folders folders = started.folders;
  const Logger log = started.logger;

  QApplication::setStyle("fusion");
  QApplication application(argc, argv);

  // The one road: every front calls the core's service, and every change it makes
  // goes through its pipeline (allowed commands, labels, recovery copy, observers).
  // It recovers what the last run left before the window loads anything.
  Core core(CoreOptions::for_program(std::move(started)));

  QtDialogs screen_dialogs;
  HeadlessDialogs headless_dialogs;
  const bool headless = QGuiApplication::platformName() == "offscreen";
  Dialogs& dialogs = headless ? static_cast<Dialogs&>(headless_dialogs) : screen_dialogs;
  Ui window(core.config(), core.tournament(), core.settings(), folders.resource_folder, dialogs, core.service(),
            core.pipeline(), core.label_passes(), log);
  window.setup(core.start_recovery());
  window.set_device_registry(*core.devices());
  window.set_obs_connection(core.obs());
  window.set_bracket_follower(&core.follower());
  window.set_result_reporter(&core.reporter());
  // The OBS connection and the web's access rule follow the saved program
  // settings from here on, before the web controller takes a request.
  core.follow_program_settings();
  // Exit, closing the window and the quit signals all leave the event loop; the
  // run then ends below, the one way.
  QuitSignals quit_signals([&window] { window.exit_app(); });

  // Web commands are applied on the thread that owns the store (this one), not in the window.
  const ListenAddress web_address = listen_address_from_environment();
  WebServerThread thread(core.tournament(), core.control(), core.commands(), log, folders.resource_folder,
                         web_address, core.settings().web_allowed_hosts);
  thread.set_overlays_folder(folders.data_folder);
  thread.set_device_registry(core.devices());
  const int events_observer = follow_with_live_events(core.pipeline(), thread.events());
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
  core.shut_down([&] {
    thread.stop();
    core.pipeline().remove_observer(events_observer);
  });
  quit_signals.saved();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Answered before any Qt application exists, so they need no display.
  if (const auto answer = command_line_answer(arguments_of(argc, argv))) {
    console_print(*answer, ConsoleStream::output);
    return 0;
  }
  try {
    return run(argc, argv);
  } catch (const std::exception& error) {
    console_print(std::string("Zentrel cannot start: ") + error.what() + "\n", ConsoleStream::errors);
    return 1;
  }
}
