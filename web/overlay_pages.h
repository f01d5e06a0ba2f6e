#pragma once

#include <optional>
#include <string>

#include "engine/json.h"
#include "web/overlay_logos.h"
#include "web/overlay_state.h"
#include "web/web_message.h"

struct ControlState;
class OverlayThemes;
struct Team;
class Tournament;

// The overlay pages for OBS's browser source and what they load: the page of
// a theme, the state they show ("/overlay/state", see overlay_state.h), the
// theme's files and the teams' logos. Open reads, like every read route.
// A theme refused by OverlayThemes is thrown as its OverlayThemes::Refusal.
// Thread-safe: the routes call it from several workers at once.
class OverlayPages {
 public:
  OverlayPages(const Tournament& tournament, const ControlState& control, const OverlayThemes& themes);

  // "/overlay/<page>?theme=<name>" (default "default").
  void page(const WebRequest& request, const std::string& page, WebResponse& response) const;
  void state(WebResponse& response) const;
  // The state itself, for the pages' templates.
  Json state_body() const;
  // The same as text, as "/overlay/state" serves it and the overlay events carry it.
  OverlayStateText state_text() const;
  // The URL of `team`'s own small logo (see OverlayLogos); none when it has
  // no readable, non-empty logo file.
  std::optional<std::string> logo_url(const Team& team) const;
  // "/overlay/theme/<theme>/<file>": `path` is "<theme>/<file>".
  void theme_file(const std::string& path, WebResponse& response) const;
  // "/overlay/logo/<team id>?v=<version>": kept for good when the version is
  // the logo's present one. Throws ResourceNotFound for an unknown team.
  void logo(const WebRequest& request, const std::string& team_id, WebResponse& response) const;

 private:
  const Tournament& tournament_;
  const ControlState& control_;
  const OverlayThemes& themes_;
  mutable OverlayLogos logos_;
  mutable OverlayScheduleTexts schedule_texts_;
};
