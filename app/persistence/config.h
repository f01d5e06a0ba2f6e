#pragma once

#include <map>
#include <optional>
#include <string>

#include "engine/json.h"

// config.cfg's key for the OBS password, a secret: while config.cfg holds one it
// is written readable by its owner only.
inline constexpr char obs_password_key[] = "obs_websocket_password";

// config.cfg's entries that hold a bracket service's key or token, secrets all
// (the providers' key settings in app/imports/import_providers.cpp name the same).
inline const char* const service_key_entries[] = {"challonge_api_key", "startgg_token"};

// The program configuration: one object for the whole run, shared by start-up and
// the window (both hold a reference to the same Config). Only the GUI thread reads
// or changes it, so it has no lock.
class Config {
 public:
  Config(std::string data_folder, Json values);

  Json& values() { return values_; }
  const Json& values() const { return values_; }
  const std::string& data_folder() const { return data_folder_; }
  std::string path() const;  // config.cfg in the data folder
  // "openfile" when it is a non-empty text: the tournament file of the run.
  std::optional<std::string> open_file() const;

  // "auto-write-changes-to-stream": off only when it holds false; absent counts as on.
  bool auto_write_to_stream() const;

  // What config.cfg held under a service key's entry when it was read (absent:
  // nullopt). save_config writes this back instead of a key that came from the
  // key file or the fallback key, so such a key never reaches the file.
  void set_key_as_read(const std::string& entry, std::optional<Json> key) { keys_[entry].as_read = std::move(key); }
  std::optional<Json> key_as_read(const std::string& entry) const;
  void set_key_in_file_is_live(const std::string& entry, bool live) { keys_[entry].in_file_is_live = live; }
  bool key_in_file_is_live(const std::string& entry) const;

 private:
  std::string data_folder_;
  Json values_;
  struct KeyAsRead {
    std::optional<Json> as_read;
    bool in_file_is_live = true;
  };
  std::map<std::string, KeyAsRead> keys_;
};

// Whether these values hold a key under `entry` (non-empty text).
bool holds_service_key(const Json& values, const std::string& entry);

// Whether config.cfg, as save_config writes it, holds a secret (an OBS password
// or a service key typed into it), so only its owner may read it.
bool holds_secret(const Config& config);

// Writes the whole configuration to config.cfg, atomically (temporary file, sync,
// rename), in the program's JSON text form; owner-only when it holds a secret.
void save_config(const Config& config_to_save);
