#include "web/web_routes.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>

#include <QString>

#include "app/command_queue.h"
#include "app/control_state.h"
#include "app/device_registry.h"
#include "base/file_io.h"
#include "base/logger.h"
#include "engine/current_match_view.h"
#include "engine/errors.h"
#include "engine/tournament.h"
#include "web/access_log.h"
#include "web/command_access.h"
#include "web/content_types.h"
#include "web/overlay_themes.h"
#include "web/device_name.h"
#include "web/page_renderer.h"
#include "web/request_guard.h"
#include "web/web_server_thread.h"

namespace {

constexpr const char* kUnpairedMessage =
    "Only paired devices may press the buttons. Pair this device with the code shown in Zentrel's window "
    "(Program settings, \"Pair a device…\"), or ask the operator.";

// A command whose window button is disabled.
struct CommandRefused {};

// A command that arrived once the clean end had begun.
struct ClosingDown {};

// Too many commands already wait for the store's thread.
struct CommandBacklogFull {};

// A command taken that was not done within the bound.
struct CommandNotDone {};

// How long a command route waits for its command to be done.
constexpr std::chrono::seconds kCommandDeadline{2};

// "/schedule/{item}" with text that is not a whole number.
struct NotAWholeNumber {
  std::string text;
};

std::string json_text(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

void send_json_text(WebResponse& response, std::string text, int status = 200) {
  response.status = status;
  response.set_header("Cache-Control", "no-store");
  response.set_header("Content-Type", "application/json");
  response.body = std::move(text);  // moved in: set_content would copy it
}

void send_json(WebResponse& response, const Json& body, int status = 200) {
  send_json_text(response, json_text(body), status);
}

void begin_event_stream(WebResponse& response, EventStream stream) {
  response.status = 200;
  response.set_header("Cache-Control", "no-store");
  response.set_header("Content-Type", "text/event-stream");
  response.event_stream = stream;
}

Json message_body(const std::string& message) {
  Json body = Json::object();
  body["message"] = message;
  return body;
}

// As Team::to_dict(false, true) gives it, the logo from the cache.
Json team_form(const Team& team, LogoCache& logos) {
  Json object = team.to_dict(false, false);
  const auto logo = logos.base64_of(team.logo_small);
  object["logo_small_b64"] = logo ? Json(*logo) : Json(nullptr);
  return object;
}

Json teams_object(const OrderedMap<std::string, Team>& teams, LogoCache& logos) {
  Json object = Json::object();
  for (const auto& [id, team] : teams) object[id] = team_form(team, logos);
  return object;
}

// An optional sign and decimal digits. A number past the range of long long
// is a whole number that names no schedule position: not found.
long long parse_whole_number(const std::string& text) {
  std::string_view digits = text;
  const bool plus = !digits.empty() && digits.front() == '+';
  if (plus) digits.remove_prefix(1);
  if (digits.empty() || (plus && digits.front() == '-')) throw NotAWholeNumber{text};
  long long value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (end != digits.data() + digits.size()) throw NotAWholeNumber{text};
  if (error == std::errc::result_out_of_range) throw ResourceNotFound("schedule position", text);
  if (error != std::errc()) throw NotAWholeNumber{text};
  return value;
}

}  // namespace

WebRoutes::WebRoutes(Tournament& tournament, const ControlState& control, CommandQueue& commands,
                     WebServerThread& server_thread, const PageRenderer& page, const RequestGuard& guard)
    : tournament_(tournament),
      control_(control),
      commands_(commands),
      server_(server_thread),
      page_(page),
      guard_(guard),
      overlays_(tournament, control, server_thread.overlay_themes()) {}

const std::vector<WebRoutes::Route>& WebRoutes::table() {
  static const std::vector<Route> routes = {
      {"/", false, "", RouteKind::Page, &WebRoutes::web_home},
      {"/win/team1", false, "", RouteKind::Command, &WebRoutes::web_win_team1},
      {"/win/team2", false, "", RouteKind::Command, &WebRoutes::web_win_team2},
      {"/win/blue", false, "", RouteKind::Command, &WebRoutes::web_win_blue},
      {"/win/red", false, "", RouteKind::Command, &WebRoutes::web_win_red},
      {"/sideswap", false, "", RouteKind::Command, &WebRoutes::web_sideswap},
      {"/undo", false, "", RouteKind::Command, &WebRoutes::web_undo},
      {"/match/current", false, "", RouteKind::Read, &WebRoutes::get_current_match},
      {"/stream/refresh", false, "", RouteKind::Command, &WebRoutes::force_refresh},
      {"/tournament/status", false, "", RouteKind::Read, &WebRoutes::get_tournament_state_readable},
      {"/tournament/all", false, "", RouteKind::Read, &WebRoutes::get_tournament_all},
      {"/match/current/team/", true, "/logo_small", RouteKind::Read, &WebRoutes::get_current_match_team1_logo_small},
      {"/teams", false, "", RouteKind::Read, &WebRoutes::get_all_teams},
      {"/team/", true, "", RouteKind::Read, &WebRoutes::get_team},
      {"/schedule", false, "", RouteKind::Read, &WebRoutes::get_schedule_all},
      {"/schedule/", true, "", RouteKind::Read, &WebRoutes::get_schedule},
      {"/matches", false, "", RouteKind::Read, &WebRoutes::get_all_matches},
      {"/matches/", true, "", RouteKind::Read, &WebRoutes::get_match},
      {"/events", false, "", RouteKind::Read, &WebRoutes::get_events},
      // ---- overlays for OBS's browser source ----
      {"/overlay/scoreboard", false, "", RouteKind::Overlay, &WebRoutes::overlay_page},
      {"/overlay/schedule", false, "", RouteKind::Overlay, &WebRoutes::overlay_page},
      {"/overlay/standings", false, "", RouteKind::Overlay, &WebRoutes::overlay_page},
      {"/overlay/state", false, "", RouteKind::Read, &WebRoutes::overlay_state},
      {"/overlay/events", false, "", RouteKind::Read, &WebRoutes::get_overlay_events},
      {"/overlay/logo/", true, "", RouteKind::Read, &WebRoutes::overlay_logo},
      {"/overlay/theme/", true, "", RouteKind::Read, &WebRoutes::overlay_theme_file, true},
      {"/pair", false, "", RouteKind::Pairing, &WebRoutes::pair_device, false, "POST"},
      {"/pair/status", false, "", RouteKind::Read, &WebRoutes::get_pairing_status},
  };
  return routes;
}

bool WebRoutes::matches(const Route& route, const std::string& path, std::string& parameter) {
  if (!route.has_parameter) return path == route.prefix;
  const std::size_t fixed = route.prefix.size() + route.suffix.size();
  if (path.size() <= fixed || path.compare(0, route.prefix.size(), route.prefix) != 0 ||
      path.compare(path.size() - route.suffix.size(), route.suffix.size(), route.suffix) != 0) {
    return false;
  }
  parameter = path.substr(route.prefix.size(), path.size() - fixed);
  return route.parameter_is_path || parameter.find('/') == std::string::npos;
}

bool WebRoutes::dispatch(const WebRequest& request, WebResponse& response) const {
  std::string parameter;
  const Route* route = find_route(request.path, parameter);
  return answer(route, parameter, request, response);
}

bool WebRoutes::dispatch_at_once(const WebRequest& request, WebResponse& response) const {
  std::string parameter;
  const Route* route = find_route(request.path, parameter);
  if (route == nullptr || !answers_at_once(*route)) return false;
  return answer(route, parameter, request, response);
}

bool WebRoutes::answers_at_once(const Route& route) {
  static const Handler cheap_reads[] = {&WebRoutes::get_current_match, &WebRoutes::get_tournament_all,
                                        &WebRoutes::get_schedule_all,  &WebRoutes::get_schedule,
                                        &WebRoutes::get_all_matches,   &WebRoutes::get_match};
  return std::find(std::begin(cheap_reads), std::end(cheap_reads), route.handler) != std::end(cheap_reads);
}

bool WebRoutes::answer(const Route* route, const std::string& parameter, const WebRequest& request,
                       WebResponse& response) const {
  if (const std::optional<std::string> reason = guard_.refusal(request, route ? route->kind : RouteKind::Read)) {
    send_json(response, message_body(*reason), 403);
    return true;
  }
  if (route == nullptr) return false;
  if (request.method != route->method) {
    response.status = 405;
    response.set_header("Allow", route->method);
    return true;
  }
  CommandPermit permit;
  if (route->kind == RouteKind::Command) permit = command_permit(devices_, request);
  if (!permit.allowed) {
    response.set_header("WWW-Authenticate", "Bearer");
    send_json(response, message_body(kUnpairedMessage), 401);
    return true;
  }
  if (route->kind == RouteKind::Command) {
    command_replies_.answer(request, response, [&](WebResponse& reply) { run(*route, request, parameter, reply); });
  } else {
    run(*route, request, parameter, response);
  }
  RequestGuard::add_route_headers(route->kind, response);
  if (permit.device_name) response.device_name = *permit.device_name;
  return true;
}

const WebRoutes::Route* WebRoutes::find_route(const std::string& path, std::string& parameter) {
  for (const Route& route : table()) {
    if (matches(route, path, parameter)) return &route;
  }
  return nullptr;
}

// The one place where a route's failure becomes a status.
void WebRoutes::run(const Route& route, const WebRequest& request, const std::string& parameter,
                    WebResponse& response) const {
  try {
    // A command keeps its ticket until it has its answer, so the clean end
    // applies it before the last label pass and recovery copy.
    std::optional<CommandAdmission::Ticket> admitted;
    if (route.kind == RouteKind::Command && !admitted.emplace(control_.commands.enter())) throw ClosingDown{};
    (this->*route.handler)(request, parameter, response);
    return;
  } catch (const ClosingDown&) {
    response = WebResponse();
    send_json(response, message_body("Zentrel is closing: the command was not applied."), 503);
    response.nothing_applied = true;
    return;
  } catch (const CommandRefused&) {
    response = WebResponse();
    response.status = 400;
    return;
  } catch (const CommandBacklogFull&) {
    response = WebResponse();
    send_json(response, message_body("Too many commands are waiting to be applied; try again in a moment."), 503);
    response.nothing_applied = true;
    return;
  } catch (const CommandNotDone&) {
    response = WebResponse();
    send_json(response,
              message_body("The command was taken but is not done yet; check the score before sending it again."),
              503);
    return;
  } catch (const ResourceNotFound& error) {
    response = WebResponse();
    send_json(response, message_body(error.message()), 404);
    return;
  } catch (const OverlayThemes::Refusal& refused) {
    response = WebResponse();
    send_json(response, message_body(refused.message), refused.status);
    return;
  } catch (const NotAWholeNumber& refused) {
    response = WebResponse();
    send_json(response, message_body("The schedule position must be a whole number, not \"" + refused.text + "\"."),
              422);
    return;
  } catch (const std::exception& error) {
    server_.log().error("Web request " + printable_request_text(request.target) + " failed: " + error.what());
  } catch (...) {
    server_.log().error("Web request " + printable_request_text(request.target) + " failed.");
  }
  response = WebResponse();
  send_json(response, message_body("Internal Server Error"), 500);
}

// ---- page ----

void WebRoutes::web_home(const WebRequest& request, const std::string&, WebResponse& response) const {
  const std::string page = page_.render_controller_page(request, tournament_.get_current_match_data_json());
  response.status = 200;
  response.set_header("Cache-Control", "no-store");
  response.set_content(page, "text/html; charset=utf-8");
}

// ---- commands ----

void WebRoutes::submit_and_answer(const QueuedCommand& command, WebResponse& response,
                                  const std::function<Json()>& body) const {
  const std::optional<CommandCompletion> done = commands_.submit(command);
  if (!done) throw CommandBacklogFull{};
  if (!done->wait_for(kCommandDeadline)) throw CommandNotDone{};
  send_json(response, body ? body() : Json::object());
}

void WebRoutes::submit_win(const std::atomic<bool>& button_enabled, int side, WebResponse& response) const {
  const quint64 generation = control_.tournament_generation.load();
  if (!button_enabled) throw CommandRefused{};
  submit_and_answer({QueuedCommand::Kind::win, side, generation}, response);
}

void WebRoutes::web_win_team1(const WebRequest&, const std::string&, WebResponse& response) const {
  submit_win(control_.team1_win_enabled, 0, response);
}

void WebRoutes::web_win_team2(const WebRequest&, const std::string&, WebResponse& response) const {
  submit_win(control_.team2_win_enabled, 1, response);
}

void WebRoutes::web_win_blue(const WebRequest&, const std::string&, WebResponse& response) const {
  submit_win(control_.team1_win_enabled, control_.swapstate ? 1 : 0, response);
}

void WebRoutes::web_win_red(const WebRequest&, const std::string&, WebResponse& response) const {
  submit_win(control_.team2_win_enabled, control_.swapstate ? 0 : 1, response);
}

// Answered with the sides once the swap is done.
void WebRoutes::web_sideswap(const WebRequest&, const std::string&, WebResponse& response) const {
  const quint64 generation = control_.tournament_generation.load();
  if (!control_.swap_enabled) throw CommandRefused{};
  submit_and_answer({QueuedCommand::Kind::swap_sides, 0, generation}, response, [this] {
    Json body = Json::object();
    body["swap_state"] = control_.swapstate.load();
    return body;
  });
}

void WebRoutes::web_undo(const WebRequest&, const std::string&, WebResponse& response) const {
  const quint64 generation = control_.tournament_generation.load();
  if (!control_.undo_enabled) throw CommandRefused{};
  submit_and_answer({QueuedCommand::Kind::undo, 0, generation}, response);
}

void WebRoutes::force_refresh(const WebRequest&, const std::string&, WebResponse& response) const {
  submit_and_answer({QueuedCommand::Kind::refresh_labels, 0, control_.tournament_generation.load()}, response);
}

// ---- reads ----

void WebRoutes::get_current_match(const WebRequest&, const std::string&, WebResponse& response) const {
  send_json(response, current_match_body());
}

Json WebRoutes::current_match_body() const {
  Json view = CurrentMatchView::take(tournament_).to_json();
  view["swap_state"] = control_.swapstate.load();
  return view;
}

Json WebRoutes::match_event_body() const {
  Json body = current_match_body();
  Json allowed = Json::object();
  allowed["win"] = control_.team1_win_enabled.load();
  allowed["swap"] = control_.swap_enabled.load();
  allowed["undo"] = control_.undo_enabled.load();
  body["allowed"] = std::move(allowed);
  return body;
}

void WebRoutes::get_tournament_state_readable(const WebRequest&, const std::string&,
                                              WebResponse& response) const {
  send_json_text(response, *standings_text_.get([this] { return json_text(standings_body(false)); }));
}

Json WebRoutes::standings_event_body() const { return standings_body(true); }

Json WebRoutes::standings_body(bool logos_by_url) const {
  Json view;
  OrderedMap<std::string, Team> teams;
  {
    auto guard = tournament_.lock();
    view = tournament_.get_schedule_standings_json();
    teams = tournament_.teams;
  }
  // The logo files are read after the lock is released: the copy is consistent,
  // and the GUI thread is not kept waiting on disk reads.
  if (!logos_by_url) {
    view["teams"] = teams_object(teams, logos_);
    return view;
  }
  // Events never carry image bytes: the overlays' URL of the logo instead.
  Json teams_json = Json::object();
  for (const auto& [id, team] : teams) {
    Json object = team.to_dict(false, false);
    const std::optional<std::string> url = overlays_.logo_url(team);
    object["logo_small_url"] = url ? Json(*url) : Json(nullptr);
    teams_json[id] = std::move(object);
  }
  view["teams"] = std::move(teams_json);
  return view;
}

Json WebRoutes::overlay_body() const { return overlays_.state_body(); }

void WebRoutes::get_tournament_all(const WebRequest&, const std::string&, WebResponse& response) const {
  send_json(response, Json::object());
}

// The route's name says team1; it serves the logo of either team (index 0 or 1).
void WebRoutes::get_current_match_team1_logo_small(const WebRequest&, const std::string& team_index,
                                                   WebResponse& response) const {
  serve_current_team_logo(team_index, response);
}

void WebRoutes::serve_current_team_logo(const std::string& team_index, WebResponse& response) const {
  std::string logo;
  std::string blank_image;
  {
    auto guard = tournament_.lock();
    blank_image = tournament_.blank_image;
    if (team_index == "0" || team_index == "1") {
      const CurrentMatchView current = CurrentMatchView::take(tournament_);
      const std::size_t position = team_index == "0" ? 0 : 1;
      if (position < current.teams.size()) logo = current.teams[position].logo_small;
    }
  }
  std::string served = logo;
  std::optional<std::string> bytes = read_regular_file(logo);
  if (!bytes) {
    served = blank_image;
    bytes = read_regular_file(blank_image);
  }
  if (!bytes) throw std::runtime_error("The blank image " + blank_image + " cannot be read.");
  response.status = 200;
  response.set_header("Cache-Control", "no-store");
  response.set_content(*bytes, content_type_for(served));
}

void WebRoutes::get_all_teams(const WebRequest&, const std::string&, WebResponse& response) const {
  Json body = Json::object();
  body["teams"] = teams_object(tournament_.get_all_teams(), logos_);
  send_json(response, body);
}

void WebRoutes::get_team(const WebRequest&, const std::string& team_id, WebResponse& response) const {
  Json body = Json::object();
  body[team_id] = team_form(tournament_.get_team(team_id), logos_);
  send_json(response, body);
}

void WebRoutes::get_schedule_all(const WebRequest&, const std::string&, WebResponse& response) const {
  send_json(response, schedule_body());
}

Json WebRoutes::schedule_body() const {
  Json body = Json::object();
  body["schedule"] = tournament_.get_schedule();
  return body;
}

void WebRoutes::get_schedule(const WebRequest&, const std::string& item, WebResponse& response) const {
  long long position = parse_whole_number(item);
  Json body = Json::object();
  {
    auto guard = tournament_.lock();
    if (position < 0) position += static_cast<long long>(tournament_.schedule.size());
    body["schedule"] = tournament_.get_match_id_from_scheduleid(position);
  }
  send_json(response, body);
}

void WebRoutes::get_all_matches(const WebRequest&, const std::string&, WebResponse& response) const {
  Json matches = Json::object();
  for (const auto& [id, match] : tournament_.get_all_matches()) matches[id] = match.to_dict(true);
  Json body = Json::object();
  body["matches"] = std::move(matches);
  send_json(response, body);
}

void WebRoutes::get_match(const WebRequest&, const std::string& match_id, WebResponse& response) const {
  Json body = Json::object();
  body[match_id] = tournament_.get_match(match_id).to_dict(true);
  send_json(response, body);
}

// ---- pairing ----

// The code comes in a JSON body ({"code": "ABCD-EFGH", "name": "Ana's phone"}),
// never in the URL, so it stays out of the access log and the browser's history.
void WebRoutes::pair_device(const WebRequest& request, const std::string&, WebResponse& response) const {
  if (devices_ == nullptr) {
    send_json(response, message_body("Pairing is not available in this Zentrel."), 503);
    return;
  }
  const Json body = Json::parse(request.body, nullptr, false);
  if (!body.is_object() || !body.contains("code") || !body["code"].is_string()) {
    send_json(response, message_body("Send the pairing code as JSON, for example {\"code\": \"ABCD-EFGH\"}."), 400);
    return;
  }
  const Json typed = body.value("name", Json());
  if (!typed.is_null() && !typed.is_string()) {
    send_json(response, message_body("The device's name must be text, for example {\"code\": \"ABCD-EFGH\", "
                                     "\"name\": \"Ana's phone\"}."),
              400);
    return;
  }
  // The name the phone chose; without one (or nothing left of it), the one its browser suggests.
  std::string name = typed.is_string() ? chosen_device_name(typed.get<std::string>()) : "";
  if (name.empty()) name = device_name_from_user_agent(request.get_header_value("User-Agent"));
  const PairingResult result = devices_->pair(body["code"].get<std::string>(), name, request.remote_addr);
  switch (result.outcome) {
    case PairingOutcome::Paired: {
      response.set_header("Set-Cookie", std::string(kDeviceCookie) + "=" + result.token +
                                            "; HttpOnly; SameSite=Strict; Path=/; Max-Age=31536000");
      Json paired = Json::object();
      paired["paired"] = true;
      paired["name"] = result.device_name;
      send_json(response, paired);
      response.device_name = result.device_name;
      return;
    }
    case PairingOutcome::WrongCode:
      send_json(response, message_body("That pairing code is not right. Check the code in Zentrel's window and try again."), 403);
      return;
    case PairingOutcome::Expired:
      send_json(response, message_body("This pairing code has expired (a code lasts 2 minutes). Make a new one in Zentrel's window."), 403);
      return;
    case PairingOutcome::AlreadyUsed:
      send_json(response, message_body("This pairing code was already used: each code pairs one device. Make a new one in Zentrel's window."), 403);
      return;
    case PairingOutcome::TooManyTries:
      response.set_header("Retry-After", "60");
      send_json(response, message_body("Too many wrong pairing codes from this address. Wait a minute, then try again."), 429);
      return;
  }
}

// Whether this browser is paired, and whether the buttons need it. Looking
// does not count as using the token.
void WebRoutes::get_pairing_status(const WebRequest& request, const std::string&, WebResponse& response) const {
  Json body = Json::object();
  std::optional<std::string> name;
  const std::string token = presented_token(request);
  if (devices_ != nullptr && !token.empty()) name = devices_->device_for_token(token, false);
  body["paired"] = name.has_value();
  body["name"] = name ? Json(*name) : Json(nullptr);
  body["paired_only"] = devices_ != nullptr && devices_->access().paired_only;
  send_json(response, body);
}

// ---- live events ----

// The server hands the connection to the event hub, which writes the stream.
void WebRoutes::get_events(const WebRequest&, const std::string&, WebResponse& response) const {
  begin_event_stream(response, EventStream::live);
}

void WebRoutes::get_overlay_events(const WebRequest&, const std::string&, WebResponse& response) const {
  begin_event_stream(response, EventStream::overlay);
}

// ---- overlays ----

void WebRoutes::overlay_page(const WebRequest& request, const std::string&, WebResponse& response) const {
  overlays_.page(request, request.path.substr(request.path.rfind('/') + 1), response);
}

// The pages themselves show the score from the match event.
void WebRoutes::overlay_state(const WebRequest&, const std::string&, WebResponse& response) const {
  overlays_.state(response);
}

void WebRoutes::overlay_theme_file(const WebRequest&, const std::string& path, WebResponse& response) const {
  overlays_.theme_file(path, response);
}

void WebRoutes::overlay_logo(const WebRequest& request, const std::string& team_id, WebResponse& response) const {
  overlays_.logo(request, team_id, response);
}
