#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "engine/json.h"
#include "web/event_hub.h"
#include "web/logo_cache.h"
#include "web/overlay_pages.h"
#include "web/shared_build.h"

#include "web/web_message.h"

struct ControlState;
class DeviceRegistry;
class PageRenderer;
class RequestGuard;
class RequestRegistry;
enum class RouteKind;
class Tournament;
class WebServerThread;

// The routes of the web controller, in one table, with the one place where a
// failure becomes an HTTP status.
//
// Routes run on the server's threads, several at a time: the cheap reads on
// its I/O threads (dispatch_at_once), everything else on its route pool. They never
// change the tournament or touch the window: a command checks the button state
// that the GUI thread publishes in ControlState and emits a signal of the server
// thread; a read copies what it needs from the tournament under the store lock,
// after the bounded wait for pending commands where it has one. Once the clean
// end has closed ControlState::commands, a command is answered 503 with a JSON
// message and emits nothing; reads are served until the server stops.
//
// The route layer knows no transport: it answers a WebRequest with a
// WebResponse. The live events carry the bodies of three read routes, so the
// routes give them to the event hub too.
class WebRoutes : public EventBodies {
 public:
  WebRoutes(Tournament& tournament, const ControlState& control, RequestRegistry& registry,
            WebServerThread& server_thread, const PageRenderer& page, const RequestGuard& guard);

  // Who may press the buttons; set before the server starts. Without it
  // anyone may, and the pairing routes answer 503.
  void set_device_registry(DeviceRegistry* devices) { devices_ = devices; }

  // Every request passes the guard first (403 when it refuses, whatever the
  // path). Answers the request when its path names a route (405 for a method
  // other than GET); false leaves it to the static mount and the 404 reply.
  bool dispatch(const WebRequest& request, WebResponse& response) const;
  // The same answer as dispatch(), given at once on the server's I/O thread,
  // for a read that needs no disk and no wait: true when it answered. False
  // (nothing done) leaves the request to dispatch() on a route worker: any
  // other path, or a read while commands are pending (it must wait for them).
  bool dispatch_at_once(const WebRequest& request, WebResponse& response) const;

  // The bodies of "/match/current" (without waiting for pending commands),
  // "/schedule" and "/tournament/status".
  Json current_match_body() const;
  // "/match/current" and, under "allowed", the result commands the buttons allow.
  Json match_event_body() const override;
  Json schedule_body() const override;
  Json standings_body() const override;

 private:
  using Handler = void (WebRoutes::*)(const WebRequest&, const std::string& parameter,
                                      WebResponse&) const;
  // A path is `prefix` alone, or `prefix` + one parameter (no "/", unless
  // `parameter_is_path`) + `suffix`.
  struct Route {
    std::string prefix;
    bool has_parameter;
    std::string suffix;
    RouteKind kind;
    Handler handler;
    bool parameter_is_path = false;
    const char* method = "GET";
  };
  static const std::vector<Route>& table();
  static bool matches(const Route& route, const std::string& path, std::string& parameter);
  static const Route* find_route(const std::string& path, std::string& parameter);
  // Reads cheap enough for the I/O thread: memory only, small bodies.
  static bool answers_at_once(const Route& route);
  bool answer(const Route* route, const std::string& parameter, const WebRequest& request,
              WebResponse& response) const;
  void run(const Route& route, const WebRequest& request, const std::string& parameter,
           WebResponse& response) const;

  // ---- page ----
  void web_home(const WebRequest&, const std::string&, WebResponse&) const;
  // ---- commands ----
  void web_win_team1(const WebRequest&, const std::string&, WebResponse&) const;
  void web_win_team2(const WebRequest&, const std::string&, WebResponse&) const;
  void web_win_blue(const WebRequest&, const std::string&, WebResponse&) const;
  void web_win_red(const WebRequest&, const std::string&, WebResponse&) const;
  void web_sideswap(const WebRequest&, const std::string&, WebResponse&) const;
  void web_undo(const WebRequest&, const std::string&, WebResponse&) const;
  void force_refresh(const WebRequest&, const std::string&, WebResponse&) const;
  // ---- reads ----
  void get_current_match(const WebRequest&, const std::string&, WebResponse&) const;
  void get_tournament_state_readable(const WebRequest&, const std::string&, WebResponse&) const;
  void get_tournament_all(const WebRequest&, const std::string&, WebResponse&) const;
  void get_current_match_team1_logo_small(const WebRequest&, const std::string& team_index,
                                          WebResponse&) const;
  void get_all_teams(const WebRequest&, const std::string&, WebResponse&) const;
  void get_team(const WebRequest&, const std::string& team_id, WebResponse&) const;
  void get_schedule_all(const WebRequest&, const std::string&, WebResponse&) const;
  void get_schedule(const WebRequest&, const std::string& item, WebResponse&) const;
  void get_all_matches(const WebRequest&, const std::string&, WebResponse&) const;
  void get_match(const WebRequest&, const std::string& match_id, WebResponse&) const;
  // ---- pairing ----
  void pair_device(const WebRequest&, const std::string&, WebResponse&) const;
  void get_pairing_status(const WebRequest&, const std::string&, WebResponse&) const;
  // ---- live events ----
  void get_events(const WebRequest&, const std::string&, WebResponse&) const;
  // ---- overlays (OverlayPages) ----
  void overlay_page(const WebRequest&, const std::string&, WebResponse&) const;
  void overlay_state(const WebRequest&, const std::string&, WebResponse&) const;
  void overlay_theme_file(const WebRequest&, const std::string& path, WebResponse&) const;
  void overlay_logo(const WebRequest&, const std::string& team_id, WebResponse&) const;

  // A read's bounded wait for the commands still pending, so it shows them.
  void wait_for_pending_commands() const;
  // Counts a command about to be sent to the store's thread; refuses it (503)
  // when too many already wait there. The wiring counts it out on arrival.
  void enter_backlog() const;
  // Reads the tournament generation, then refuses (400) unless `button_enabled`
  // (read after it, so the flag belongs to that generation or a later one); else registers a fresh request id as
  // pending and emits the win signal for `side` (0 first team, 1 second).
  void emit_win(const std::atomic<bool>& button_enabled, int side, WebResponse& response) const;
  // The small logo of the current match's team at `team_index` ("0" or "1"), or the blank image.
  void serve_current_team_logo(const std::string& team_index, WebResponse& response) const;

  Tournament& tournament_;
  const ControlState& control_;
  RequestRegistry& registry_;
  WebServerThread& signals_;
  const PageRenderer& page_;
  const RequestGuard& guard_;
  DeviceRegistry* devices_ = nullptr;
  mutable LogoCache logos_;  // thread-safe; reads fill it
  OverlayPages overlays_;
  mutable SharedBuild standings_text_;  // "/tournament/status": one build for a burst of asks
};
