#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "engine/json.h"
#include "web/logo_cache.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

struct ControlState;
class PageRenderer;
class RequestGuard;
class RequestRegistry;
enum class RouteKind;
class Tournament;
class WebServerThread;

// The routes of the web controller, in one table, with the one place where a
// failure becomes an HTTP status.
//
// Routes run on the server's worker threads, several at a time. They never
// change the tournament or touch the window: a command checks the button state
// that the GUI thread publishes in ControlState and emits a signal of the server
// thread; a read copies what it needs from the tournament under the store lock,
// after the bounded wait for pending commands where it has one. Once the clean
// end has closed ControlState::commands, a command is answered 503 with a JSON
// message and emits nothing; reads are served until the server stops.
class WebRoutes {
 public:
  WebRoutes(Tournament& tournament, const ControlState& control, RequestRegistry& registry,
            WebServerThread& server_thread, const PageRenderer& page, const RequestGuard& guard);

  // Every request passes the guard first (403 when it refuses, whatever the
  // path). Answers the request when its path names a route (405 for a method
  // other than GET); false leaves it to the static mount and the 404 reply.
  bool dispatch(const httplib::Request& request, httplib::Response& response) const;

 private:
  using Handler = void (WebRoutes::*)(const httplib::Request&, const std::string& parameter,
                                      httplib::Response&) const;
  // A path is `prefix` alone, or `prefix` + one parameter (no "/") + `suffix`.
  struct Route {
    std::string prefix;
    bool has_parameter;
    std::string suffix;
    RouteKind kind;
    Handler handler;
  };
  static const std::vector<Route>& table();
  static bool matches(const Route& route, const std::string& path, std::string& parameter);
  static const Route* find_route(const std::string& path, std::string& parameter);
  void run(const Route& route, const httplib::Request& request, const std::string& parameter,
           httplib::Response& response) const;

  // ---- page ----
  void web_home(const httplib::Request&, const std::string&, httplib::Response&) const;
  // ---- commands ----
  void web_win_team1(const httplib::Request&, const std::string&, httplib::Response&) const;
  void web_win_team2(const httplib::Request&, const std::string&, httplib::Response&) const;
  void web_win_blue(const httplib::Request&, const std::string&, httplib::Response&) const;
  void web_win_red(const httplib::Request&, const std::string&, httplib::Response&) const;
  void web_sideswap(const httplib::Request&, const std::string&, httplib::Response&) const;
  void web_undo(const httplib::Request&, const std::string&, httplib::Response&) const;
  void force_refresh(const httplib::Request&, const std::string&, httplib::Response&) const;
  // ---- reads ----
  void get_current_match(const httplib::Request&, const std::string&, httplib::Response&) const;
  void get_tournament_state_readable(const httplib::Request&, const std::string&, httplib::Response&) const;
  void get_tournament_all(const httplib::Request&, const std::string&, httplib::Response&) const;
  void get_current_match_team1_logo_small(const httplib::Request&, const std::string& team_index,
                                          httplib::Response&) const;
  void get_all_teams(const httplib::Request&, const std::string&, httplib::Response&) const;
  void get_team(const httplib::Request&, const std::string& team_id, httplib::Response&) const;
  void get_schedule_all(const httplib::Request&, const std::string&, httplib::Response&) const;
  void get_schedule(const httplib::Request&, const std::string& item, httplib::Response&) const;
  void get_all_matches(const httplib::Request&, const std::string&, httplib::Response&) const;
  void get_match(const httplib::Request&, const std::string& match_id, httplib::Response&) const;

  // Counts a command about to be sent to the store's thread; refuses it (503)
  // when too many already wait there. The wiring counts it out on arrival.
  void enter_backlog() const;
  // Reads the tournament generation, then refuses (400) unless `button_enabled`
  // (read after it, so the flag belongs to that generation or a later one); else registers a fresh request id as
  // pending and emits the win signal for `side` (0 first team, 1 second).
  void emit_win(const std::atomic<bool>& button_enabled, int side, httplib::Response& response) const;
  // The small logo of the current match's team at `team_index` ("0" or "1"), or the blank image.
  void serve_current_team_logo(const std::string& team_index, httplib::Response& response) const;

  Tournament& tournament_;
  const ControlState& control_;
  RequestRegistry& registry_;
  WebServerThread& signals_;
  const PageRenderer& page_;
  const RequestGuard& guard_;
  mutable LogoCache logos_;  // thread-safe; reads fill it
};
