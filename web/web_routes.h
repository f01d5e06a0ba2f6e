#pragma once

#include "web/command_controller.h"
#include "web/command_replies.h"
#include "web/countdown_controller.h"
#include "web/event_controller.h"
#include "web/overlay_controller.h"
#include "web/pairing_controller.h"
#include "web/pick_controller.h"
#include "web/read_controller.h"
#include "web/route_table.h"
#include "web/web_message.h"

class CommandQueue;
struct ControlState;
class DeviceRegistry;
class Logger;
class OverlayThemes;
class PageRenderer;
class RequestGuard;
class Tournament;

// The web controller's routes: one table filled by the controller of each
// area (commands, reads, pairing, overlays, live events), and what every
// request passes before its route runs (run_route() is where a failure
// becomes a status).
//
// Routes run on the server's threads, several at a time: the cheap reads on
// its I/O threads (dispatch_at_once), everything else on its route pool. They
// never change the tournament or touch the window: commands go through the
// command queue, reads copy under the store lock. Once the clean end has
// closed ControlState::commands, a command is answered 503 with a JSON message
// and submits nothing; reads are served until the server stops.
//
// The route layer knows no transport: it answers a WebRequest with a WebResponse.
class WebRoutes {
 public:
  WebRoutes(const Tournament& tournament, const ControlState& control, CommandQueue& commands, const Logger& log,
            const OverlayThemes& themes, const PageRenderer& page, const RequestGuard& guard);
  WebRoutes(const WebRoutes&) = delete;
  WebRoutes& operator=(const WebRoutes&) = delete;

  // Who may press the buttons; set before the server starts. Without it
  // anyone may, and the pairing routes answer 503.
  void set_device_registry(DeviceRegistry* devices);

  // Every request passes the guard first (403 when it refuses, whatever the
  // path). Answers the request when its path names a route (405 for a method
  // other than the route's); false leaves it to the static mount and the 404 reply.
  bool dispatch(const WebRequest& request, WebResponse& response) const;
  // The same answer as dispatch(), given at once on the server's I/O thread,
  // for a read that needs no disk and no wait: true when it answered. False
  // (nothing done) leaves the request to dispatch() on a route worker.
  bool dispatch_at_once(const WebRequest& request, WebResponse& response) const;

  // What the live events send.
  const EventBodies& event_bodies() const { return events_; }

 private:
  bool answer(const Route* route, const std::string& parameter, const WebRequest& request,
              WebResponse& response) const;

  const ControlState& control_;
  const Logger& log_;
  const RequestGuard& guard_;
  DeviceRegistry* devices_ = nullptr;
  CommandController commands_;
  PickController picks_;
  CountdownController countdown_;
  ReadController reads_;
  PairingController pairing_;
  OverlayController overlays_;
  EventController events_;
  RouteTable table_;
  mutable CommandReplies command_replies_;  // a command sent again with its id is applied once
};
