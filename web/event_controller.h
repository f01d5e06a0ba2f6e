#pragma once

#include <optional>
#include <string>

#include "engine/json.h"
#include "web/event_hub.h"
#include "web/kept_entry_texts.h"
#include "web/read_controller.h"
#include "web/web_message.h"

struct ControlState;
class OverlayController;
class RouteTable;

// The live event routes, "/events" and "/overlay/events", whose connections
// the server hands to the event hub, and the bodies the hub sends: those of
// three read routes and the overlays' state.
class EventController : public EventBodies {
 public:
  EventController(const ControlState& control, const ReadController& reads, const OverlayController& overlays);

  void add_routes(RouteTable& table) const;

  void changed(StaleViews stale) const override;
  // "/match/current" and, under "allowed", the result commands the buttons allow.
  Json match_event_body() const override;
  Json schedule_body() const override;
  // "/tournament/status" with each team's small logo by its overlay URL:
  // events never carry image bytes.
  std::string standings_event_text() const override;
  OverlayStateText overlay_text() const override;

 private:
  void get_events(const WebRequest&, const std::string&, WebResponse&) const;
  void get_overlay_events(const WebRequest&, const std::string&, WebResponse&) const;

  const ControlState& control_;
  const ReadController& reads_;
  const OverlayController& overlays_;
  mutable KeptEntryTexts<ReadableMatch> schedule_texts_;
  // A team of "teams" as it was serialised: its key, its record and its logo's URL.
  struct TeamEntry {
    std::string key;
    Team team;
    std::optional<std::string> logo_url;
    bool operator==(const TeamEntry&) const = default;
  };
  mutable KeptEntryTexts<TeamEntry> team_texts_;
};
