/*
 * Holds the configuration as typed entries plus a JSON object for the remaining keys, and converts
 * it from and to JSON. Both config_from_json and config_json ask visit_entry which entry a key
 * belongs to and fall back to others_ when none claims it, so reading and writing cannot disagree
 * about a key. order_ decides what is written and in which order, so a name must be in it as long
 * as its value is to reach the file. Keys in force are kept apart in keys_in_force_, which
 * config_json does not look at.
 */
#include "app/persistence/config.h"

#include <algorithm>

#include "app/startup/folders.h"
#include "base/file_io.h"
#include "base/json_text.h"

namespace {

// The keys the program itself reads and writes; all other keys belong to a
// provider's description or to nobody.
const char* const openfile_key = "openfile";
const char* const auto_write_key = "auto-write-changes-to-stream";
const char* const version_key = "version";
const char* const version_checked_key = "version_checked";
const char* const obs_enabled_key = "obs_websocket_enabled";
const char* const obs_address_key = "obs_websocket_address";
const char* const obs_password_key = "obs_websocket_password";
const char* const web_access_key = "web_command_access";
const char* const web_loopback_key = "web_command_loopback";

// Gives false for an absent key, null, a number or "" alike, so callers need no type check of
// their own.
bool non_empty_text(const Json& values, const std::string& key) {
  const auto found = values.find(key);
  return found != values.end() && found->is_string() && !found->get_ref<const std::string&>().empty();
}

}  // namespace

// Self is Config when reading and const Config when writing, so one list of keys serves both. When
// no entry has the name, `visit` is not called and false sends the caller to others_. A new typed
// key needs its line here, or it is treated as a provider value.
template <typename Self, typename Visit>
bool Config::visit_entry(Self& config, const std::string& name, Visit&& visit) {
  // Generic because the entries differ in type, bool or text; it returns true so that each line
  // below can both visit and answer.
  const auto with = [&visit](auto& entry) {
    visit(entry);
    return true;
  };
  if (name == openfile_key) return with(config.openfile_);
  if (name == auto_write_key) return with(config.auto_write_);
  if (name == version_key) return with(config.version_);
  if (name == version_checked_key) return with(config.version_checked_);
  if (name == obs_enabled_key) return with(config.obs_enabled_);
  if (name == obs_address_key) return with(config.obs_address_);
  if (name == obs_password_key) return with(config.obs_password_);
  if (name == web_access_key) return with(config.web_access_);
  if (name == web_loopback_key) return with(config.web_loopback_);
  return false;
}

Config::Config(std::string data_folder) : data_folder_(std::move(data_folder)) {}

std::string Config::path() const { return join_path(data_folder_, "config.cfg"); }

// A key keeps its place when set again; a new one comes behind the others.
void Config::place(const std::string& name) {
  if (std::find(order_.begin(), order_.end(), name) == order_.end()) order_.push_back(name);
}

void Config::drop(const std::string& name) { order_.erase(std::remove(order_.begin(), order_.end(), name), order_.end()); }

// Setting and placing belong together: a value whose name is not in order_ would be left out by
// config_json.
template <typename Entry>
void Config::set_entry(Entry& entry, const char* name, typename Entry::value_type value) {
  entry.set(std::move(value));
  place(name);
}

// An absent key, a value that is not text and "" all come out as nullopt, so callers have one case
// to test.
std::optional<std::string> Config::open_file() const {
  const std::optional<std::string> openfile = openfile_.value();
  if (!openfile || openfile->empty()) return std::nullopt;
  return openfile;
}

void Config::set_open_file(const std::string& path) { set_entry(openfile_, openfile_key, path); }

// A value of another type counts as on too: with "no" in the file this returns true, and the text
// "no" is still written back until the setting is set.
bool Config::auto_write_to_stream() const { return auto_write_.value().value_or(true); }

void Config::set_auto_write_to_stream(bool on) { set_entry(auto_write_, auto_write_key, on); }

std::optional<std::string> Config::version() const { return version_.value(); }

void Config::set_version(const std::string& version) { set_entry(version_, version_key, version); }

bool Config::version_checked() const { return version_checked_.value().value_or(false); }

void Config::set_version_checked() { set_entry(version_checked_, version_checked_key, true); }

// Starts from the struct's defaults, so a missing or wrongly typed value leaves its own field at
// the default and does not affect the others.
ObsSettings Config::obs_settings() const {
  ObsSettings settings;
  settings.enabled = obs_enabled_.value().value_or(settings.enabled);
  settings.address = obs_address_.value().value_or(settings.address);
  settings.password = obs_password_.value().value_or(settings.password);
  // A stored "" is a value to value_or and gets past it, so the default address is put back here.
  if (settings.address.empty()) settings.address = ObsSettings{}.address;
  return settings;
}

void Config::set_obs_settings(const ObsSettings& settings) {
  set_entry(obs_enabled_, obs_enabled_key, settings.enabled);
  set_entry(obs_address_, obs_address_key, settings.address);
  if (settings.password.empty()) {
    // Clearing alone would leave the name in order_, and config_json would then write the key as
    // null. Dropping the name takes the key out of the file.
    obs_password_.clear();
    drop(obs_password_key);
  } else {
    set_entry(obs_password_, obs_password_key, settings.password);
  }
}

WebAccessSettings Config::web_access() const {
  WebAccessSettings settings;
  // Just the exact text "paired" turns this on; other text turns it off, and an absent or non-text
  // value leaves the default.
  if (const std::optional<std::string> access = web_access_.value()) settings.paired_only = *access == "paired";
  settings.loopback_allowed = web_loopback_.value().value_or(settings.loopback_allowed);
  return settings;
}

void Config::set_web_access(const WebAccessSettings& settings) {
  set_entry(web_access_, web_access_key, std::string(settings.paired_only ? "paired" : "anyone"));
  set_entry(web_loopback_, web_loopback_key, settings.loopback_allowed);
}

std::optional<Json> Config::provider_value(const std::string& name) const {
  const auto found = others_.find(name);
  if (found == others_.end()) return std::nullopt;
  return *found;
}

// Meant for names without a typed entry: for one that visit_entry knows, config_json would write
// the entry's value and ignore the one stored here.
void Config::set_provider_value(const std::string& name, Json value) {
  others_[name] = std::move(value);
  place(name);
}

// A key in force wins over the configured one, even when it is empty: an empty one means no key at
// all, not a return to the value in others_.
std::optional<std::string> Config::provider_key(const std::string& name) const {
  const auto in_force = keys_in_force_.find(name);
  if (in_force != keys_in_force_.end()) {
    if (in_force->second.empty()) return std::nullopt;  // an empty key file
    return in_force->second;
  }
  if (!non_empty_text(others_, name)) return std::nullopt;
  return others_.at(name).get<std::string>();
}

// Stored outside others_, so provider_key can hand the key out while config_json never writes it.
void Config::use_provider_key(const std::string& name, std::string key) { keys_in_force_[name] = std::move(key); }

// holds_secret looks only at names declared here and at the OBS password, so a provider's secret
// must be declared before the configuration is saved.
void Config::declare_secret_key(const std::string& name) {
  if (std::find(secret_keys_.begin(), secret_keys_.end(), name) == secret_keys_.end()) secret_keys_.push_back(name);
}

Config config_from_json(std::string data_folder, const Json& values) {
  Config config(std::move(data_folder));
  for (const auto& item : values.items()) {  // no structured binding: clang 14 cannot capture one
    const std::string& name = item.key();
    const Json& value = item.value();
    // One call both finds the entry and fills it; an entry keeps a value of the wrong type as raw
    // JSON, so it is not lost on the next save.
    if (!Config::visit_entry(config, name, [&value](auto& entry) { entry.read(value); })) config.others_[name] = value;
    // Keys of a JSON object are unique, so the search that place() makes is not needed.
    config.order_.push_back(name);
  }
  return config;
}

Json config_json(const Config& config) {
  Json values = Json::object();
  for (const std::string& name : config.order_) {
    if (!Config::visit_entry(config, name, [&](const auto& entry) { values[name] = entry.json(); })) {
      // Relies on order_ naming only keys that have an entry or a value in others_; for any other
      // name at() throws.
      values[name] = config.others_.at(name);
    }
  }
  return values;
}

bool holds_secret(const Config& config) {
  // Judges the JSON that would be written, not the object, so a key that is merely in force does
  // not count as a secret in the file.
  const Json written = config_json(config);
  if (non_empty_text(written, obs_password_key)) return true;
  return std::any_of(config.secret_keys_.begin(), config.secret_keys_.end(),
                     [&written](const std::string& key) { return non_empty_text(written, key); });
}

void save_config(const Config& config_to_save) {
  write_file_atomically(config_to_save.path(), to_json_text(config_json(config_to_save)), holds_secret(config_to_save));
}
