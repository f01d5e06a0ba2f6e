/*
 * Makes short, readable device names, either from a browser's User-Agent or from text somebody
 * typed. For a User-Agent, the browser and the system are looked up separately by searching for
 * known marks in a fixed order, then joined; the agent's own product token is the fallback. Typed
 * text is instead filtered one UTF-8 character at a time. The functions share nothing but constant
 * tables, so each result depends on the argument alone.
 */
#include "web/device_name.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

bool has(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The first match wins: Edge and Opera also say "Chrome", Chrome also says "Safari".
std::string browser_of(std::string_view agent) {
  // Samsung's browser also says "Chrome/", and the iOS builds of Firefox and Chrome also say
  // "Safari/", so their marks must stay ahead of those. "Edg" has no slash so that it finds
  // "EdgA/" and "EdgiOS/" as well.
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

// The digits and dots (or underscores, as iOS writes them) after `mark`, as
// "17.5"; "" when there are none.
std::string version_after(std::string_view agent, std::string_view mark) {
  const std::size_t at = agent.find(mark);
  if (at == std::string_view::npos) return {};
  std::string version;
  // Stops at the first character that is neither a digit nor a single separator between digits:
  // "10_15_7)" gives "10.15.7" and "14; Pixel" gives "14". The size limit keeps a long run of
  // digits from filling the name.
  for (std::size_t i = at + mark.size(); i < agent.size() && version.size() < 12; ++i) {
    const char c = agent[i];
    if (c >= '0' && c <= '9') {
      version.push_back(c);
    } else if ((c == '.' || c == '_') && !version.empty() && version.back() != '.') {
      version.push_back('.');
    } else {
      break;
    }
  }
  while (!version.empty() && version.back() == '.') version.pop_back();
  return version;
}

std::string android_system(std::string_view agent) {
  // Chrome's reduced User-Agent says "Android 10; K" whatever the phone runs.
  if (has(agent, "Android 10; K)")) return "Android";
  const std::string version = version_after(agent, "Android ");
  return version.empty() ? "Android" : "Android " + version;
}

std::string apple_mobile_system(std::string_view agent, std::string_view device, std::string_view system) {
  // An iPhone writes "CPU iPhone OS 17_5" but an iPad "CPU OS 17_5", hence the two marks. The
  // first becomes "iPhone (iOS 17.5)"; without a version only the device is named.
  const std::string version = version_after(agent, device == "iPhone" ? "iPhone OS " : "CPU OS ");
  std::string name(device);
  if (!version.empty()) name += " (" + std::string(system) + " " + version + ")";
  return name;
}

std::string windows_system(std::string_view agent) {
  // Windows 11 says NT 10.0 too, so only the older ones are told apart.
  static const std::pair<std::string_view, std::string_view> versions[] = {
      {"Windows NT 6.1", "Windows 7"}, {"Windows NT 6.2", "Windows 8"}, {"Windows NT 6.3", "Windows 8.1"}};
  for (const auto& [mark, name] : versions) {
    if (has(agent, mark)) return std::string(name);
  }
  return "Windows";
}

std::string mac_system(std::string_view agent) {
  const std::string version = version_after(agent, "Mac OS X ");
  // rfind at position 0 is a prefix test, so "10.15.7" also gives plain "Mac", while "10.14.6"
  // gives "Mac (macOS 10.14.6)".
  if (version.empty() || version.rfind("10.15", 0) == 0) return "Mac";  // frozen at 10.15 since 2020
  return "Mac (macOS " + version + ")";
}

// The order matters: Android agents also say "Linux", and iPhone and iPad agents say "like Mac OS
// X", so the narrower marks are tried first.
std::string system_of(std::string_view agent) {
  if (has(agent, "Android")) return android_system(agent);
  if (has(agent, "iPhone")) return apple_mobile_system(agent, "iPhone", "iOS");
  if (has(agent, "iPad")) return apple_mobile_system(agent, "iPad", "iPadOS");
  if (has(agent, "CrOS")) return "ChromeOS";
  if (has(agent, "Windows")) return windows_system(agent);
  if (has(agent, "Mac OS X")) return mac_system(agent);
  if (has(agent, "Linux")) return "Linux";
  return {};
}

// The length in bytes of the UTF-8 sequence that starts with `lead`.
std::size_t sequence_length(unsigned char lead) {
  // Relies on `lead` being the first byte of a sequence: 0xC3 gives 2, 0xE2 gives 3 and 0xF0 gives
  // 4.
  if (lead < 0x80) return 1;
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  return 2;
}

// A tool's own product token, "curl/8.5.0" → "curl".
std::string product_of(std::string_view agent) {
  std::string product;
  for (const char c : agent) {
    if (c == '/' || c == ' ' || c == '(') break;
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
    name = product_of(user_agent);
  }
  // Cutting by bytes cannot split a character here, because the tables, the versions and
  // product_of() yield ASCII only.
  if (name.size() > kMaxDeviceNameLength) name.resize(kMaxDeviceNameLength);
  return name.empty() ? "Unnamed device" : name;
}

std::string chosen_device_name(std::string_view typed) {
  std::string name;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < typed.size() && characters < kMaxDeviceNameLength;) {
    const auto lead = static_cast<unsigned char>(typed[i]);
    // A sequence cut off at the end of the text is shortened to the bytes that are there, so `i`
    // never passes the end.
    const std::size_t length = std::min(sequence_length(lead), typed.size() - i);
    const std::string_view character = typed.substr(i, length);
    i += length;
    // C0 controls, DEL and the C1 controls (U+0080 to U+009F, C2 80 to C2 9F).
    const bool control = lead < 0x20 || lead == 0x7F ||
                         (lead == 0xC2 && length == 2 && static_cast<unsigned char>(character[1]) < 0xA0);
    if (control) continue;
    // Leading spaces are skipped before they are counted, so they use up none of the allowance.
    // The limit counts characters, not bytes: 60 two-byte letters are kept whole as 120 bytes.
    if (name.empty() && character == " ") continue;
    name.append(character);
    ++characters;
  }
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}
