/*
 * Carries commands from the web server's threads to the tournament service on the store's thread.
 * Each signal handler ends in one shared step that frees the command's backlog slot, compares the
 * generation it was sent with to the current one, and only then calls the service. Win and swap
 * handlers wrap that step in the registry's bracket, so their request id gets finished; undo and
 * refresh are never registered and go without it.
 */
#include "web/web_command_wiring.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <string>

#include "app/control_state.h"
#include "app/request_registry.h"
#include "app/tournament_service.h"
#include "base/logger.h"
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

using Command = Change (TournamentService::*)();

}  // namespace

void connect_web_commands(WebServerThread& thread, QObject& store_context, TournamentService& service,
                          RequestRegistry& registry, const ControlState& control) {
  // The lambdas copy these pointers and Qt keeps the lambdas after this function returns, so the
  // objects behind them must outlive the connections.
  TournamentService* target = &service;
  RequestRegistry* pending = &registry;
  const ControlState* state = &control;
  CommandBacklog* backlog = &thread.command_backlog();
  const Logger log = thread.log();
  // Runs `command` on the store's thread; a failure is logged, never thrown into Qt's event loop.
  const auto apply = [target, state, backlog, log](const std::function<Change(TournamentService&)>& command,
                                                    const char* name, quint64 generation) {
    // Comes before the generation check so that a dropped command gives its slot back too;
    // otherwise each drop would shrink the backlog for good.
    backlog->leave();
    if (!still_current(*state, generation, name, log)) return;
    try {
      command(*target);
    } catch (const std::exception& failure) {
      log.error(std::string("The web command ") + name + " failed: " + failure.what());
    }
  };
  const auto checked = [apply](Command command, const char* name) {
    return [apply, command, name](quint64 generation) {
      apply([command](TournamentService& s) { return (s.*command)(); }, name, generation);
    };
  };
  const auto bracketed = [apply, pending](std::function<Change(TournamentService&)> command, const char* name) {
    return [apply, pending, command, name](const QString& request_id, quint64 generation) {
      // The callable from from_api runs at once, while the locals captured by reference still
      // live. A dropped command and a caught failure both return normally from apply, so the
      // bracket completes for them as well.
      pending->from_api([&] { apply(command, name, generation); })(request_id.toStdString());
    };
  };
  QObject::connect(&thread, &WebServerThread::web_undo, &store_context,
                   [check = checked(&TournamentService::undo, "undo")](const QString&, quint64 generation) {
                     check(generation);
                   });
  QObject::connect(&thread, &WebServerThread::web_team1_win, &store_context,
                   bracketed([](TournamentService& s) { return s.win(0); }, "team1_win"));
  QObject::connect(&thread, &WebServerThread::web_team2_win, &store_context,
                   bracketed([](TournamentService& s) { return s.win(1); }, "team2_win"));
  QObject::connect(&thread, &WebServerThread::web_swap_sides, &store_context,
                   bracketed([](TournamentService& s) { return s.swap_sides(); }, "swap_sides"));
  QObject::connect(&thread, &WebServerThread::web_refresh_stream, &store_context,
                   checked(&TournamentService::refresh_labels, "refresh_stream"));
}

// The null receiver takes in every object of the calling thread, so other queued calls waiting
// there run now as well.
void apply_queued_web_commands() {
  // Queued connections arrive as meta-call events; nothing else is delivered here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}
