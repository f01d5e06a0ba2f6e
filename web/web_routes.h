#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "engine/json.h"
#include "web/command_replies.h"
#include "web/event_hub.h"
#include "web/logo_cache.h"
#include "web/overlay_pages.h"
#include "web/shared_build.h"

#include "web/web_message.h"

class CommandQueue;
struct ControlState;
class DeviceRegistry;
class PageRenderer;
struct QueuedCommand;
class RequestGuard;
enum class RouteKind;
class Tournament;
class WebServerThread;

// The routes of the web controller, in one table, with the one place where a
// failure becomes an HTTP status.
//
// Routes run on the server's threads, several at a time: the cheap reads on
// its I/O threads (dispatch_at_once), everything else on its route pool. They never
// change the tournament or touch the window: a command checks what the pipeline
// publishes in ControlState, submits itself to the command queue and is answered
// once it is done (its labels written, the recovery file holding it), so a read
// after its reply shows it; a read copies what it needs from the tournament
// under the store lock. Once the clean end has closed ControlState::commands, a
// command is answered 503 with a JSON message and submits nothing; reads are
// served until the server stops.
//
// The route layer knows no transport: it answers a WebRequest with a
// WebResponse. The live events carry the bodies of three read routes and the
// overlays' state, so the routes give them to the event hub too.
class WebRoutes : public EventBodies {
 public:
  WebRoutes(Tournament& tournament, const ControlState& control, CommandQueue& commands,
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
  // (nothing done) leaves the request to dispatch() on a route worker.
  bool dispatch_at_once(const WebRequest& request, WebResponse& response) const;

  // The bodies of "/match/current" and "/schedule", of "/tournament/status"
  // with logo URLs (see EventBodies), and the overlays' state.
  Json current_match_body() const;
  // "/match/current" and, under "allowed", the result commands the buttons allow.
  Json match_event_body() const override;
  Json schedule_body() const override;
  Json standings_event_body() const override;
  Json overlay_body() const override;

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
  void get_overlay_events(const WebRequest&, const std::string&, WebResponse&) const;
  // ---- overlays (OverlayPages) ----
  void overlay_page(const WebRequest&, const std::string&, WebResponse&) const;
  void overlay_state(const WebRequest&, const std::string&, WebResponse&) const;
  void overlay_theme_file(const WebRequest&, const std::string& path, WebResponse&) const;
  void overlay_logo(const WebRequest&, const std::string& team_id, WebResponse&) const;

  // The one place where a command route gets its reply: submits `command`,
  // waits (bounded) until it is done, then answers 200 with `body` (an empty
  // object when none). 503 with a JSON message when too many commands wait or
  // it is not done in time.
  void submit_and_answer(const QueuedCommand& command, WebResponse& response,
                         const std::function<Json()>& body = {}) const;
  // Reads the tournament generation, then refuses (400) unless `button_enabled`
  // (read after it, so the flag belongs to that generation or a later one); else
  // submits the win for `side` (0 first team, 1 second).
  void submit_win(const std::atomic<bool>& button_enabled, int side, WebResponse& response) const;
  // "/tournament/status"; each team's small logo in base64 or, for the event, by URL.
  Json standings_body(bool logos_by_url) const;
  // The small logo of the current match's team at `team_index` ("0" or "1"), or the blank image.
  void serve_current_team_logo(const std::string& team_index, WebResponse& response) const;

  Tournament& tournament_;
  const ControlState& control_;
  CommandQueue& commands_;
  WebServerThread& server_;
  const PageRenderer& page_;
  const RequestGuard& guard_;
  DeviceRegistry* devices_ = nullptr;
  mutable LogoCache logos_;  // thread-safe; reads fill it
  OverlayPages overlays_;
  mutable SharedBuild standings_text_;  // "/tournament/status": one build for a burst of asks
  mutable CommandReplies command_replies_;  // a command sent again with its id is applied once
};
