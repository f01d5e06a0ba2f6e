#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/access/web_access_settings.h"
#include "app/persistence/config_entry.h"
#include "app/persistence/obs_settings.h"
#include "engine/json.h"

// The program configuration: one object for the whole run, shared by start-up and
// the window (both hold a reference to the same Config). Only the GUI thread reads
// or changes it, so it has no lock.
//
// The keys the program itself uses are typed below. Every other key of config.cfg
// (those a provider's description declares, and keys the program does not know)
// is kept as the file held it, in its place: config.cfg keeps its key order, keys
// set later come behind the others.
class Config {
 public:
  Config() = default;
  explicit Config(std::string data_folder);

  const std::string& data_folder() const { return data_folder_; }
  std::string path() const;  // config.cfg in the data folder

  // "openfile" when it is a non-empty text: the tournament file of the run.
  std::optional<std::string> open_file() const;
  void set_open_file(const std::string& path);

  // "auto-write-changes-to-stream": off only when it holds false; absent counts as on.
  bool auto_write_to_stream() const;
  void set_auto_write_to_stream(bool on);

  // "version": the running version once start-up read the file.
  std::optional<std::string> version() const;
  void set_version(const std::string& version);

  // "version_checked": the update notice was shown; true only when it holds true.
  bool version_checked() const;
  void set_version_checked();

  // "obs_websocket_enabled", "obs_websocket_address", "obs_websocket_password";
  // an absent or ill-typed key keeps its default, and an empty password is not kept.
  ObsSettings obs_settings() const;
  void set_obs_settings(const ObsSettings& settings);

  // "web_command_access" ("anyone" or "paired") and "web_command_loopback"; an
  // absent or ill-typed key keeps its default.
  WebAccessSettings web_access() const;
  void set_web_access(const WebAccessSettings& settings);

  // A key a provider's description names (its key setting, the keys an import
  // remembers): what the configuration holds under it, as the file held it or a
  // provider set it; nullopt when absent.
  std::optional<Json> provider_value(const std::string& name) const;
  void set_provider_value(const std::string& name, Json value);

  // The key or token in force under a provider's key setting, when it is a
  // non-empty text: one put in force here, else the configuration's own value.
  std::optional<std::string> provider_key(const std::string& name) const;
  // A key from elsewhere (a key file, a fallback) is held in memory only: the file
  // keeps what it held under that name.
  void use_provider_key(const std::string& name, std::string key);
  // Names a provider's key setting: config.cfg holding a non-empty text under it
  // holds a secret.
  void declare_secret_key(const std::string& name);

  bool operator==(const Config&) const = default;

 private:
  friend Config config_from_json(std::string data_folder, const Json& values);
  friend Json config_json(const Config& config);
  friend bool holds_secret(const Config& config);

  // Calls `visit` with the typed entry of that name; false when none has it.
  template <typename Self, typename Visit>
  static bool visit_entry(Self& config, const std::string& name, Visit&& visit);
  template <typename Entry>
  void set_entry(Entry& entry, const char* name, typename Entry::value_type value);
  void place(const std::string& name);
  void drop(const std::string& name);

  std::string data_folder_;
  std::vector<std::string> order_;  // every key config.cfg holds, in its place
  ConfigEntry<std::string> openfile_;
  ConfigEntry<bool> auto_write_;
  ConfigEntry<std::string> version_;
  ConfigEntry<bool> version_checked_;
  ConfigEntry<bool> obs_enabled_;
  ConfigEntry<std::string> obs_address_;
  ConfigEntry<std::string> obs_password_;
  ConfigEntry<std::string> web_access_;
  ConfigEntry<bool> web_loopback_;
  Json others_ = Json::object();  // keys the program does not type, as held
  std::map<std::string, std::string> keys_in_force_;
  std::vector<std::string> secret_keys_;
};

// The configuration config.cfg's JSON object describes (reader), and the object
// save_config writes (writer): a key put in force from elsewhere is left out.
Config config_from_json(std::string data_folder, const Json& values);
Json config_json(const Config& config);

// Whether config.cfg, as save_config writes it, holds a secret (an OBS password
// or a provider's key typed into it), so only its owner may read it.
bool holds_secret(const Config& config);

// Writes the whole configuration to config.cfg, atomically (temporary file, sync,
// rename), in the program's JSON text form; owner-only when it holds a secret.
void save_config(const Config& config_to_save);
