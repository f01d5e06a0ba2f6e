/*
 * Builds a short label from a User-Agent by plain substring search. Two ordered tables yield a
 * browser and a system name, and the public function joins whichever were found. Failing both, it
 * takes the leading product token, and a fixed text if that is empty too.
 */
#include "web/device_name.h"

#include <string_view>
#include <utility>

namespace {

bool has(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The first match wins: Edge and Opera also say "Chrome", Chrome also says "Safari".
std::string browser_of(std::string_view agent) {
  static const std::pair<std::string_view, std::string_view> browsers[] = {
      {"Edg", "Edge"},        {"OPR/", "Opera"},     {"SamsungBrowser", "Samsung Internet"},
      {"Firefox/", "Firefox"}, {"FxiOS", "Firefox"}, {"CriOS", "Chrome"},
      {"Chrome/", "Chrome"},  {"Chromium/", "Chromium"}, {"Safari/", "Safari"},
  };
  for (const auto& [mark, name] : browsers) {
    if (has(agent, mark)) return std::string(name);
  }
  return {};
}

std::string system_of(std::string_view agent) {
  // Order matters here as well: Android agents also contain "Linux", and iPhone agents say "like
  // Mac OS X", so the broader marks stand last.
  static const std::pair<std::string_view, std::string_view> systems[] = {
      {"Android", "Android"}, {"iPhone", "iPhone"}, {"iPad", "iPad"},    {"CrOS", "ChromeOS"},
      {"Windows", "Windows"}, {"Mac OS X", "Mac"},  {"Linux", "Linux"},
  };
  for (const auto& [mark, name] : systems) {
    if (has(agent, mark)) return std::string(name);
  }
  return {};
}

// A tool's own product token, "curl/8.5.0" → "curl".
std::string product_of(std::string_view agent) {
  std::string product;
  for (const char c : agent) {
    if (c == '/' || c == ' ' || c == '(') break;
    // Keeps visible ASCII. Bytes from 0x80 up fail one of the two tests whether char is signed or
    // not.
    if (c > 0x20 && c < 0x7F) product.push_back(c);
  }
  return product;
}

}  // namespace

std::string device_name_from_user_agent(const std::string& user_agent) {
  const std::string browser = browser_of(user_agent);
  const std::string system = system_of(user_agent);
  std::string name;
  if (!browser.empty() && !system.empty()) {
    name = browser + " on " + system;
  } else if (!browser.empty() || !system.empty()) {
    name = browser.empty() ? system : browser;
  } else if (user_agent.rfind("Mozilla/", 0) != 0) {
    // An agent starting with "Mozilla/" is left out, as its token would only ever read "Mozilla".
    name = product_of(user_agent);
  }
  if (name.size() > 60) name.resize(60);
  return name.empty() ? "Unnamed device" : name;
}
