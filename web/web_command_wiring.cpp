#include "web/web_command_wiring.h"

#include <QObject>
#include <QString>

#include "app/request_registry.h"
#include "app/web_command_handler.h"
#include "web/web_server_thread.h"

void connect_web_commands(WebServerThread& thread, QObject& gui_context, WebCommandHandler& handler,
                          RequestRegistry& registry) {
  WebCommandHandler* target = &handler;
  RequestRegistry* pending = &registry;
  const auto bracketed = [target, pending](void (WebCommandHandler::*command)()) {
    return [target, pending, command](const QString& request_id) {
      pending->from_api([target, command] { (target->*command)(); })(request_id.toStdString());
    };
  };
  QObject::connect(&thread, &WebServerThread::web_update_ui, &gui_context, [target] { target->force_refresh_ui(); });
  QObject::connect(&thread, &WebServerThread::web_undo, &gui_context,
                   [target](const QString&) { target->undo_last_game(); });
  QObject::connect(&thread, &WebServerThread::web_team1_win, &gui_context,
                   bracketed(&WebCommandHandler::on_team1win_click));
  QObject::connect(&thread, &WebServerThread::web_team2_win, &gui_context,
                   bracketed(&WebCommandHandler::on_team2win_click));
  QObject::connect(&thread, &WebServerThread::web_swap_sides, &gui_context,
                   bracketed(&WebCommandHandler::swap_red_blue));
  QObject::connect(&thread, &WebServerThread::web_refresh_stream, &gui_context,
                   [target] { target->force_refresh_stream(); });
}
