/*
 * Translates the two access values between the config's JSON and WebAccessSettings; a missing or
 * wrongly typed value leaves the struct's default in place.
 */
#include "app/access/web_access_settings.h"

#include "app/persistence/config.h"

namespace {

const char* const access_key = "web_command_access";
const char* const loopback_key = "web_command_loopback";

}  // namespace

WebAccessSettings web_access_settings_of(const Config& config) {
  WebAccessSettings settings;
  const Json& values = config.values();
  const auto access = values.find(access_key);
  // Only the exact text "paired" turns this on; any other string, such as "Paired", gives false.
  if (access != values.end() && access->is_string()) settings.paired_only = access->get<std::string>() == "paired";
  const auto loopback = values.find(loopback_key);
  if (loopback != values.end() && loopback->is_boolean()) settings.loopback_allowed = loopback->get<bool>();
  return settings;
}

void set_web_access_settings(Config& config, const WebAccessSettings& settings) {
  config.values()[access_key] = settings.paired_only ? "paired" : "anyone";
  config.values()[loopback_key] = settings.loopback_allowed;
}
