#pragma once

#include <string>

#include "web/overlay_pages.h"
#include "web/web_message.h"

struct ControlState;
class OverlayThemes;
class RouteTable;
class Tournament;

// The overlay routes for OBS's browser source: the pages, their state, their
// theme files and the teams' logos, all served by OverlayPages.
class OverlayController {
 public:
  OverlayController(const Tournament& tournament, const ControlState& control, const OverlayThemes& themes);

  void add_routes(RouteTable& table) const;

  const OverlayPages& pages() const { return overlays_; }

 private:
  void overlay_page(const WebRequest&, const std::string&, WebResponse&) const;
  void overlay_state(const WebRequest&, const std::string&, WebResponse&) const;
  void overlay_theme_file(const WebRequest&, const std::string& path, WebResponse&) const;
  void overlay_logo(const WebRequest&, const std::string& team_id, WebResponse&) const;

  OverlayPages overlays_;
};
