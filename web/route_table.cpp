/*
 * Finds the route of a path by trying each one's prefix, parameter and suffix in turn.
 */
#include "web/route_table.h"

namespace {

bool matches(const Route& route, const std::string& path, std::string& parameter) {
  if (!route.has_parameter) return path == route.prefix;
  const std::size_t fixed = route.prefix.size() + route.suffix.size();
  // The parameter needs at least one character, so "/team/" does not fit the prefix "/team/".
  if (path.size() <= fixed || path.compare(0, route.prefix.size(), route.prefix) != 0 ||
      path.compare(path.size() - route.suffix.size(), route.suffix.size(), route.suffix) != 0) {
    return false;
  }
  // Set even if the "/" test then fails, so it counts only on true.
  parameter = path.substr(route.prefix.size(), path.size() - fixed);
  return route.parameter_is_path || parameter.find('/') == std::string::npos;
}

}  // namespace

const Route* RouteTable::find(const std::string& path, std::string& parameter) const {
  for (const Route& route : routes_) {
    if (matches(route, path, parameter)) return &route;
  }
  return nullptr;
}
