/*
 * Binds the overlay URLs to handlers that pass each request on to one OverlayPages, held by value.
 * The routes are made from this object's address, so it must stay in place for as long as the
 * table calls them.
 */
#include "web/overlay_controller.h"

#include "web/route_table.h"

OverlayController::OverlayController(const Tournament& tournament, const ControlState& control,
                                     const OverlayThemes& themes)
    : overlays_(tournament, control, themes) {}

void OverlayController::add_routes(RouteTable& table) const {
  // The pages share one handler, which tells them apart by the request's path.
  for (const char* page :
       {"/overlay/scoreboard", "/overlay/schedule", "/overlay/standings", "/overlay/veto", "/overlay/break"}) {
    table.add({page, false, "", RouteKind::Overlay, route_to(this, &OverlayController::overlay_page)});
  }
  table.add({"/overlay/state", false, "", RouteKind::Read, route_to(this, &OverlayController::overlay_state)});
  table.add({"/overlay/logo/", true, "", RouteKind::Read, route_to(this, &OverlayController::overlay_logo)});
  table.add({"/overlay/theme/", true, "", RouteKind::Read, route_to(this, &OverlayController::overlay_theme_file),
             true});
}

void OverlayController::overlay_page(const WebRequest& request, const std::string&, WebResponse& response) const {
  // The last path segment names the page: "/overlay/veto" gives "veto".
  overlays_.page(request, request.path.substr(request.path.rfind('/') + 1), response);
}

// The pages themselves show the score from the match event.
void OverlayController::overlay_state(const WebRequest&, const std::string&, WebResponse& response) const {
  overlays_.state(response);
}

// `path` still holds theme and file together, such as "default/overlay.css"; OverlayPages splits
// it.
void OverlayController::overlay_theme_file(const WebRequest&, const std::string& path, WebResponse& response) const {
  overlays_.theme_file(path, response);
}

void OverlayController::overlay_logo(const WebRequest& request, const std::string& team_id,
                                     WebResponse& response) const {
  overlays_.logo(request, team_id, response);
}
