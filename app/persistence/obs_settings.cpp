/*
 * Copies the OBS settings between a Config's JSON values and an ObsSettings. Neither function
 * writes the file, so a change stays in memory until the configuration is saved.
 */
#include "app/persistence/obs_settings.h"

#include "app/persistence/config.h"

namespace {

const char* const enabled_key = "obs_websocket_enabled";
const char* const address_key = "obs_websocket_address";

// Leaves `into` untouched when the key is missing or has another type, so the default already in
// it stands.
template <typename Value>
void read(const Json& values, const char* key, Value& into) {
  const auto found = values.find(key);
  if (found == values.end()) return;
  if constexpr (std::is_same_v<Value, bool>) {
    if (found->is_boolean()) into = found->get<bool>();
  } else {
    if (found->is_string()) into = found->get<std::string>();
  }
}

}  // namespace

ObsSettings obs_settings_of(const Config& config) {
  ObsSettings settings;
  read(config.values(), enabled_key, settings.enabled);
  read(config.values(), address_key, settings.address);
  read(config.values(), obs_password_key, settings.password);
  // An address stored as "" is text and was read over the default, so it is replaced here.
  if (settings.address.empty()) settings.address = ObsSettings{}.address;
  return settings;
}

void set_obs_settings(Config& config, const ObsSettings& settings) {
  Json& values = config.values();
  values[enabled_key] = settings.enabled;
  values[address_key] = settings.address;
  if (settings.password.empty()) {
    // Removes the key instead of storing ""; erasing an absent key does nothing.
    values.erase(obs_password_key);
  } else {
    values[obs_password_key] = settings.password;
  }
}
