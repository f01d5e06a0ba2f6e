#include <QApplication>
#include <QGuiApplication>
#include <QObject>
#include <QString>

#include <exception>
#include <iostream>
#include <string>

#include "app/command_line.h"
#include "app/control_state.h"
#include "app/request_registry.h"
#include "app/startup.h"
#include "engine/errors.h"
#include "ui/dialogs.h"
#include "ui/ui.h"
#include "web/web_server_thread.h"

namespace {

// The web controller could not start; the window works on without it.
class WebControllerUnavailable : public ZentrelError {
 public:
  explicit WebControllerUnavailable(const std::string& reason)
      : ZentrelError("The web controller could not start: " + reason) {}
  std::string kind() const override { return "WebControllerUnavailable"; }
};

// Every web signal runs its handler on the GUI thread: the window is the
// context object of each connection, so Qt queues the call onto its thread.
void connect_web_controller(WebServerThread& thread, Ui& window, RequestRegistry& registry) {
  QObject::connect(&thread, &WebServerThread::web_update_ui, &window, [&window] { window.force_refresh_ui(); });
  QObject::connect(&thread, &WebServerThread::web_undo, &window, [&window](const QString&) { window.undo_button(); });
  QObject::connect(&thread, &WebServerThread::web_team1_win, &window, [&](const QString& id) {
    registry.from_api([&window] { window.on_team1win_click(); })(id.toStdString());
  });
  QObject::connect(&thread, &WebServerThread::web_team2_win, &window, [&](const QString& id) {
    registry.from_api([&window] { window.on_team2win_click(); })(id.toStdString());
  });
  // The swap is bracketed too, so "/sideswap" can answer with the swapped state.
  QObject::connect(&thread, &WebServerThread::web_swap_sides, &window, [&](const QString& id) {
    registry.from_api([&window] { window.swap_red_blue(); })(id.toStdString());
  });
  QObject::connect(&thread, &WebServerThread::web_refresh_stream, &window,
                   [&window] { window.force_refresh_stream(); });
}

int run(int argc, char** argv) {
  CoreObjects core = start_core(FolderInputs::of_this_process());

  QApplication::setStyle("fusion");
  QApplication application(argc, argv);

  ControlState control_state;
  RequestRegistry registry;
  QtDialogs screen_dialogs;
  HeadlessDialogs headless_dialogs;
  const bool headless = QGuiApplication::platformName() == "offscreen";
  Dialogs& dialogs = headless ? static_cast<Dialogs&>(headless_dialogs) : screen_dialogs;
  Ui window(core.config, *core.broadcast, core.settings, core.folders.resource_folder, control_state, registry,
            dialogs);
  window.setup();

  WebServerThread thread(*core.broadcast, control_state, registry, core.folders.resource_folder,
                         listen_address_from_environment(), core.settings.web_allowed_hosts);
  connect_web_controller(thread, window, registry);
  std::string bind_error;
  if (thread.bind(&bind_error)) {
    thread.start();
  } else {
    const WebControllerUnavailable error(bind_error);
    window.show_error("EXCEPTION", &error);
  }

  restore_default_interrupt();
  const int status = application.exec();
  thread.stop();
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
