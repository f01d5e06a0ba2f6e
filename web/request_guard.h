#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "web/web_message.h"

// What a route is to the guard. Static files and unknown paths are reads. An
// overlay is a page for OBS's browser source: an open read, with the page's
// policy plus the fonts of its theme. Pairing (trading a code for a device
// token) is refused from other sites as commands are, but needs no token.
enum class RouteKind { Page, Command, Read, Overlay, Pairing };

// The web controller's rules against other web sites. Who may press the
// buttons (paired devices, see command_access.h) is checked after it. What the
// guard stops is a browser being turned against the controller by some other
// web site:
//  - every request must name this machine in its Host header: an IP address,
//    "localhost", the host name, "<host name>.local" or a name listed in the
//    installation setting ZENTREL_WEB_ALLOWED_HOSTS. A page on a domain that
//    re-resolves to this machine (DNS rebinding) sends its own name and gets no
//    answer. A request without a Host header (HTTP/1.0 tools) passes.
//  - a command or pairing request that a browser marks as sent by another site (Sec-Fetch-Site
//    "cross-site" or "same-site", or an Origin other than the Host; without
//    either, a Referer of another origin) is refused.
//    Requests without those headers (curl, scripts, control-surface tools) and
//    the remote page itself pass.
// A refusal is answered 403 with the reason as a JSON message.
class RequestGuard {
 public:
  // `machine_name`: this computer's host name; `allowed_hosts`: the setting's
  // comma-separated names (spaces, letter case, a port and a final dot ignored).
  RequestGuard(std::string machine_name, const std::string& allowed_hosts);
  static RequestGuard for_this_machine(const std::string& allowed_hosts);

  // Why the request is refused, or nothing when it may go on.
  std::optional<std::string> refusal(const WebRequest& request, RouteKind kind) const;

  // The page's own headers: what it may load, and never inside a frame.
  static void add_route_headers(RouteKind kind, WebResponse& response);
  // On every reply, the server's own refusals included: no content-type sniffing.
  static const WebHeaders& every_reply_headers();

 private:
  bool names_this_machine(const std::string& host) const;

  std::string machine_name_;
  std::vector<std::string> allowed_hosts_;
};
