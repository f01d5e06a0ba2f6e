#pragma once

#include <functional>
#include <string>
#include <vector>

#include "web/request_guard.h"
#include "web/web_message.h"

// One route of the web controller. A path is `prefix` alone, or `prefix` +
// one parameter (no "/", unless `parameter_is_path`) + `suffix`.
struct Route {
  using Handler = std::function<void(const WebRequest&, const std::string& parameter, WebResponse&)>;

  std::string prefix;
  bool has_parameter = false;
  std::string suffix;
  RouteKind kind = RouteKind::Read;
  Handler handler;
  bool parameter_is_path = false;
  const char* method = "GET";
  // A read cheap enough for the I/O thread: memory only, small body.
  bool at_once = false;
};

// The routes of every controller. Each controller adds its own; no path
// matches two of them, so the order they are added in does not matter.
class RouteTable {
 public:
  void add(Route route) { routes_.push_back(std::move(route)); }
  // The route `path` names, with its parameter; nullptr when none does.
  const Route* find(const std::string& path, std::string& parameter) const;

 private:
  std::vector<Route> routes_;
};

// A route handler that calls `handler` on `controller`, which outlives the table.
template <typename Controller>
Route::Handler route_to(const Controller* controller,
                        void (Controller::*handler)(const WebRequest&, const std::string&, WebResponse&) const) {
  return [controller, handler](const WebRequest& request, const std::string& parameter, WebResponse& response) {
    (controller->*handler)(request, parameter, response);
  };
}
