#include "web/web_command_wiring.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QString>

#include <string>

#include "app/control_state.h"
#include "app/logger.h"
#include "app/request_registry.h"
#include "app/web_command_handler.h"
#include "web/web_server_thread.h"

namespace {

// A command checked against a tournament that was replaced before it arrived
// must not touch the new one.
bool still_current(const ControlState& control, quint64 generation, const char* command, const Logger& log) {
  if (control.tournament_generation.load() == generation) return true;
  log.warning(std::string("Dropped the web command ") + command +
              ": the tournament it was checked against was replaced.");
  return false;
}

}  // namespace

void connect_web_commands(WebServerThread& thread, QObject& gui_context, WebCommandHandler& handler,
                          RequestRegistry& registry, const ControlState& control) {
  WebCommandHandler* target = &handler;
  RequestRegistry* pending = &registry;
  const ControlState* state = &control;
  const Logger log = thread.log();
  const auto checked = [target, state, log](void (WebCommandHandler::*command)(), const char* name) {
    return [target, state, log, command, name](quint64 generation) {
      if (still_current(*state, generation, name, log)) (target->*command)();
    };
  };
  const auto bracketed = [target, pending, state, log](void (WebCommandHandler::*command)(), const char* name) {
    return [target, pending, state, log, command, name](const QString& request_id, quint64 generation) {
      pending->from_api([target, state, log, command, name, generation] {
        if (still_current(*state, generation, name, log)) (target->*command)();
      })(request_id.toStdString());
    };
  };
  QObject::connect(&thread, &WebServerThread::web_update_ui, &gui_context,
                   checked(&WebCommandHandler::force_refresh_ui, "update_ui"));
  QObject::connect(&thread, &WebServerThread::web_undo, &gui_context,
                   [check = checked(&WebCommandHandler::undo_last_game, "undo")](const QString&, quint64 generation) {
                     check(generation);
                   });
  QObject::connect(&thread, &WebServerThread::web_team1_win, &gui_context,
                   bracketed(&WebCommandHandler::on_team1win_click, "team1_win"));
  QObject::connect(&thread, &WebServerThread::web_team2_win, &gui_context,
                   bracketed(&WebCommandHandler::on_team2win_click, "team2_win"));
  QObject::connect(&thread, &WebServerThread::web_swap_sides, &gui_context,
                   bracketed(&WebCommandHandler::swap_red_blue, "swap_sides"));
  QObject::connect(&thread, &WebServerThread::web_refresh_stream, &gui_context,
                   checked(&WebCommandHandler::force_refresh_stream, "refresh_stream"));
}

void apply_queued_web_commands() {
  // Queued connections arrive as meta-call events; nothing else is delivered here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}
