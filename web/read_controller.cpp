/*
 * Serves the controller page and the JSON and logo reads. add_routes() binds each path to a
 * handler, and most handlers ask a kept text for their body, handing it a lambda that builds the
 * JSON when nothing is kept. Those texts stay as they are until forget_kept() drops them, so it
 * has to run after each change that should show. Where a handler takes the store lock itself, it
 * copies what it needs and reads logo files after letting go. Failures are thrown, not answered
 * here, and run_route() gives them their status.
 */
#include "web/read_controller.h"

#include <charconv>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "app/commands/control_state.h"
#include "base/file_io.h"
#include "engine/current_match_view.h"
#include "engine/errors.h"
#include "engine/tournament.h"
#include "web/content_types.h"
#include "web/json_reply.h"
#include "web/page_renderer.h"
#include "web/route_failures.h"
#include "web/route_table.h"

namespace {

// As Team::to_dict(false, true) gives it, the logo from the cache.
Json team_form(const Team& team, LogoCache& logos) {
  Json object = team.to_dict(false, false);
  const auto logo = logos.base64_of(team.logo_small);
  // A logo the cache cannot supply becomes an explicit null, so the key is present for every team.
  object["logo_small_b64"] = logo ? Json(*logo) : Json(nullptr);
  return object;
}

// Keyed by team id. Starting from an object makes an empty map come out as an empty object.
Json teams_object(const OrderedMap<std::string, Team>& teams, LogoCache& logos) {
  Json object = Json::object();
  for (const auto& [id, team] : teams) object[id] = team_form(team, logos);
  return object;
}

// An optional sign and decimal digits. A number past the range of long long
// is a whole number that names no schedule position: not found.
long long parse_whole_number(const std::string& text) {
  std::string_view digits = text;
  // std::from_chars takes a leading minus but no plus, so the plus is removed by hand: "+5" is
  // read as "5".
  const bool plus = !digits.empty() && digits.front() == '+';
  if (plus) digits.remove_prefix(1);
  // Without the second test "+-5" would lose its plus and be read as -5. A lone "+" is empty by
  // now and is refused too.
  if (digits.empty() || (plus && digits.front() == '-')) throw NotAWholeNumber{text};
  long long value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // This comes before the range check because from_chars moves past every digit even when the
  // number is too large. Twenty nines followed by "x" is therefore not a whole number, while
  // twenty nines alone is a position that is not found.
  if (end != digits.data() + digits.size()) throw NotAWholeNumber{text};
  if (error == std::errc::result_out_of_range) throw ResourceNotFound("schedule position", text);
  if (error != std::errc()) throw NotAWholeNumber{text};
  return value;
}

}  // namespace

ReadController::ReadController(const Tournament& tournament, const ControlState& control, const PageRenderer& page)
    : tournament_(tournament), control_(control), page_(page) {}

void ReadController::add_routes(RouteTable& table) const {
  // Fills in what the read routes share: kind, method and a parameter without "/". The last
  // argument is at_once, false for the four routes whose handlers may read logo files from disk,
  // which would hold up an I/O thread.
  const auto read = [&](const char* prefix, bool has_parameter, const char* suffix, auto handler, bool at_once) {
    table.add({prefix, has_parameter, suffix, RouteKind::Read, route_to(this, handler), false, "GET", at_once});
  };
  table.add({"/", false, "", RouteKind::Page, route_to(this, &ReadController::web_home)});
  read("/match/current", false, "", &ReadController::get_current_match, true);
  read("/tournament/status", false, "", &ReadController::get_tournament_state_readable, false);
  read("/tournament/all", false, "", &ReadController::get_tournament_all, true);
  // The text between prefix and suffix is the parameter: "/match/current/team/1/logo_small" passes
  // "1".
  read("/match/current/team/", true, "/logo_small", &ReadController::get_current_match_team1_logo_small, false);
  read("/teams", false, "", &ReadController::get_all_teams, false);
  read("/team/", true, "", &ReadController::get_team, false);
  read("/schedule", false, "", &ReadController::get_schedule_all, true);
  read("/schedule/", true, "", &ReadController::get_schedule, true);
  read("/matches", false, "", &ReadController::get_all_matches, true);
  read("/matches/", true, "", &ReadController::get_match, true);
}

void ReadController::web_home(const WebRequest& request, const std::string&, WebResponse& response) const {
  const std::string page = page_.render_controller_page(request, tournament_.get_current_match_data_json());
  response.status = 200;
  // The page holds the match data of the moment it was rendered, so a stored copy would show an
  // old state.
  response.set_header("Cache-Control", "no-store");
  response.set_content(page, "text/html; charset=utf-8");
}

void ReadController::get_current_match(const WebRequest&, const std::string&, WebResponse& response) const {
  send_json_text(response, current_match_text_.get([this] { return json_text(current_match_body()); }));
}

Json ReadController::current_match_body() const {
  Json view = CurrentMatchView::take(tournament_).to_json();
  // The swap state lives in the control state, not in the tournament, but ends up in the same kept
  // text. A swap therefore shows in "/match/current" only once forget_kept() has run.
  view["swap_state"] = control_.swapstate.load();
  return view;
}

void ReadController::get_tournament_state_readable(const WebRequest&, const std::string&,
                                                   WebResponse& response) const {
  send_json_text(response, standings_text_.get([this] {
    auto [view, teams] = standings_and_teams();
    // The logo files are read after the lock is released: the copy is
    // consistent, and the GUI thread is not kept waiting on disk reads.
    view["teams"] = teams_object(teams, logos_);
    return json_text(view);
  }));
}

// Drops every kept text, since the caller does not say what changed. A new kept member has to be
// added to one of these lists, or its route goes on serving the old body. The logo cache is not
// touched.
void ReadController::forget_kept() const {
  for (SharedBuild* text : {&standings_text_, &current_match_text_, &schedule_text_, &matches_text_, &teams_text_}) {
    text->forget();
  }
  for (KeptBodies* texts : {&schedule_item_texts_, &match_texts_}) texts->forget();
}

std::pair<Json, OrderedMap<std::string, Team>> ReadController::standings_and_teams() const {
  auto guard = tournament_.lock();
  // The returned pair is built before the guard is destroyed, so the standings and the teams come
  // from the same state.
  return {tournament_.get_schedule_standings_json(), tournament_.teams};
}

ReadController::StandingsCopy ReadController::standings_copy() const {
  // Held to the end of the function, so the standings, the schedule entries and the teams all
  // describe one state.
  auto guard = tournament_.lock();
  StandingsCopy copy;
  copy.standings = tournament_.get_standings_readable();  // first, as "/tournament/status" fails
  copy.schedule.reserve(tournament_.schedule.size());
  for (const std::string& match_id : tournament_.schedule) {
    // One entry for each schedule position, in schedule order. A match id that stands there twice
    // gives two entries.
    copy.schedule.push_back(ReadableMatch::of(tournament_, tournament_.match_record(match_id)));
  }
  copy.teams = tournament_.teams;
  return copy;
}

void ReadController::get_tournament_all(const WebRequest&, const std::string&, WebResponse& response) const {
  send_json(response, Json::object());
}

// The route's name says team1; it serves the logo of either team (index 0 or 1).
void ReadController::get_current_match_team1_logo_small(const WebRequest&, const std::string& team_index,
                                                        WebResponse& response) const {
  serve_current_team_logo(team_index, response);
}

void ReadController::serve_current_team_logo(const std::string& team_index, WebResponse& response) const {
  std::string logo;
  std::string blank_image;
  {
    // Only the paths are copied under the lock; the files are read after this block, so a slow
    // disk does not hold up other users of the store.
    auto guard = tournament_.lock();
    blank_image = tournament_.blank_image;
    // The text is compared as it stands, so "2", "01" or "+1" names no team and leaves the logo
    // path empty.
    if (team_index == "0" || team_index == "1") {
      const CurrentMatchView current = CurrentMatchView::take(tournament_);
      const std::size_t position = team_index == "0" ? 0 : 1;
      // A current match with fewer teams than the index asks for also leaves the path empty.
      if (position < current.teams.size()) logo = current.teams[position].logo_small;
    }
  }
  // Follows the file whose bytes are sent, so that the content type fits the blank image when it
  // replaces a logo of another format.
  std::string served = logo;
  std::optional<std::string> bytes = read_regular_file(logo);
  if (!bytes) {
    served = blank_image;
    bytes = read_regular_file(blank_image);
  }
  // With neither file readable there is nothing to send. run_route() logs this message and answers
  // 500.
  if (!bytes) throw std::runtime_error("The blank image " + blank_image + " cannot be read.");
  response.status = 200;
  // The same address shows another team's logo once the current match changes, so it must not be
  // stored.
  response.set_header("Cache-Control", "no-store");
  response.set_content(*bytes, content_type_for(served));
}

void ReadController::get_all_teams(const WebRequest&, const std::string&, WebResponse& response) const {
  send_json_text(response, teams_text_.get([this] {
    Json body = Json::object();
    // The logos become part of the kept text, so a request answered from it does not go to the
    // logo cache.
    body["teams"] = teams_object(tournament_.get_all_teams(), logos_);
    return json_text(body);
  }));
}

// Built on every request: its logo is read afresh each time.
void ReadController::get_team(const WebRequest&, const std::string& team_id, WebResponse& response) const {
  Json body = Json::object();
  body[team_id] = team_form(tournament_.get_team(team_id), logos_);
  send_json(response, body);
}

void ReadController::get_schedule_all(const WebRequest&, const std::string&, WebResponse& response) const {
  send_json_text(response, schedule_text_.get([this] { return json_text(schedule_body()); }));
}

Json ReadController::schedule_body() const {
  Json body = Json::object();
  body["schedule"] = tournament_.get_schedule();
  return body;
}

void ReadController::get_schedule(const WebRequest&, const std::string& item, WebResponse& response) const {
  // The texts are kept by the parameter as written: "1" and "+1" are two entries with the same
  // body.
  send_json_text(response, schedule_item_texts_.get(item, [&] {
    long long position = parse_whole_number(item);
    Json body = Json::object();
    {
      // One lock spans the size and the lookup. Otherwise the schedule could change in between,
      // and a position counted from the end would name another match.
      auto guard = tournament_.lock();
      // A negative position counts from the end: with 5 matches "-1" becomes 4. "-6" becomes -1,
      // still negative, and is left to the lookup.
      if (position < 0) position += static_cast<long long>(tournament_.schedule.size());
      body["schedule"] = tournament_.get_match_id_from_scheduleid(position);
    }
    return json_text(body);
  }));
}

void ReadController::get_all_matches(const WebRequest&, const std::string&, WebResponse& response) const {
  send_json_text(response, matches_text_.get([this] {
    Json matches = Json::object();
    for (const auto& [id, match] : tournament_.get_all_matches()) matches[id] = match.to_dict(true);
    Json body = Json::object();
    body["matches"] = std::move(matches);
    return json_text(body);
  }));
}

void ReadController::get_match(const WebRequest&, const std::string& match_id, WebResponse& response) const {
  send_json_text(response, match_texts_.get(match_id, [&] {
    Json body = Json::object();
    // Built by the same to_dict(true) as the entries of "/matches", so a match has one form in
    // both routes.
    body[match_id] = tournament_.get_match(match_id).to_dict(true);
    return json_text(body);
  }));
}
