/*
 * Opens the two event streams and supplies the bodies that go out on them. The route handlers
 * write no body: they set the headers and mark the response with a stream. The event hub then asks
 * for bodies through the EventBodies overrides, which draw on the read controller and the overlay
 * pages. The texts kept for schedule entries and teams live on between calls, which is why they
 * are mutable in a class whose methods are const.
 */
#include "web/event_controller.h"

#include <optional>

#include "app/commands/control_state.h"
#include "engine/tournament.h"
#include "web/json_reply.h"
#include "web/overlay_controller.h"
#include "web/route_table.h"

namespace {

void begin_event_stream(WebResponse& response, EventStream stream) {
  response.status = 200;
  response.set_header("Cache-Control", "no-store");
  response.set_header("Content-Type", "text/event-stream");
  response.event_stream = stream;
}

}  // namespace

EventController::EventController(const ControlState& control, const ReadController& reads,
                                 const OverlayController& overlays)
    : control_(control), reads_(reads), overlays_(overlays) {}

void EventController::add_routes(RouteTable& table) const {
  table.add({"/events", false, "", RouteKind::Read, route_to(this, &EventController::get_events)});
  table.add({"/overlay/events", false, "", RouteKind::Read, route_to(this, &EventController::get_overlay_events)});
}

// Only a change that leaves the labels alone stale keeps the bodies.
void EventController::changed(StaleViews stale) const {
  // EventHub::publish() calls this before it posts a build, so that the build reads fresh bodies
  // rather than those kept from before the change.
  if (!includes(stale, StaleViews::window | StaleViews::replaced)) return;
  reads_.forget_kept();
}

Json EventController::match_event_body() const {
  Json body = reads_.current_match_body();
  // The flags go into this copy of the body only, so the plain "/match/current" reply does not
  // gain an "allowed" member.
  Json allowed = Json::object();
  allowed["win"] = control_.team1_win_enabled.load();
  allowed["swap"] = control_.swap_enabled.load();
  allowed["undo"] = control_.undo_enabled.load();
  body["allowed"] = std::move(allowed);
  return body;
}

Json EventController::schedule_body() const { return reads_.schedule_body(); }

// Its schedule from the entries' kept texts: a win changes one of hundreds.
std::string EventController::standings_event_text() const {
  ReadController::StandingsCopy copy = reads_.standings_copy();
  std::vector<TeamEntry> teams;
  teams.reserve(copy.teams.size());
  for (auto& [id, team] : copy.teams) {
    // The URL has to be worked out first, since the next line moves the team away.
    std::optional<std::string> url = overlays_.pages().logo_url(team);
    teams.push_back({id, std::move(team), std::move(url)});
  }
  // The object is put together as text rather than as one Json value, so that kept entry texts can
  // be inserted without being parsed or serialised again.
  std::string text = "{\"schedule\":";
  text += schedule_texts_.joined(copy.schedule, [&](std::size_t position) {
    return json_text(readable_schedule_entry(copy.schedule[position]));
  });
  text += ",\"standings\":";
  text += json_text(copy.standings);
  text += ",\"teams\":";
  text += team_texts_.joined(
      teams,
      [&](std::size_t position) {
        const TeamEntry& entry = teams[position];
        // Each team becomes a `"key":{...}` pair, and the braces passed to joined() make an object
        // of the list. Passing the key through json_text() quotes and escapes it. A team without a
        // logo URL gets null, so the member is present either way.
        Json object = entry.team.to_dict(false, false);
        object["logo_small_url"] = entry.logo_url ? Json(*entry.logo_url) : Json(nullptr);
        return json_text(Json(entry.key)) + ':' + json_text(object);
      },
      '{', '}');
  text += '}';
  return text;
}

OverlayStateText EventController::overlay_text() const { return overlays_.pages().state_text(); }

// The server hands the connection to the event hub, which writes the stream.
void EventController::get_events(const WebRequest&, const std::string&, WebResponse& response) const {
  begin_event_stream(response, EventStream::live);
}

void EventController::get_overlay_events(const WebRequest&, const std::string&, WebResponse& response) const {
  begin_event_stream(response, EventStream::overlay);
}
