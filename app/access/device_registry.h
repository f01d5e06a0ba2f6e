#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/access/web_access_settings.h"
#include "base/logger.h"

// One paired phone or named script token, as the window lists it. The token
// itself is never kept: only its SHA-256.
struct PairedDevice {
  std::string id;     // stable handle for rename and revoke
  std::string name;
  bool script_token = false;  // made in the window ("New token…") rather than paired
  std::int64_t paired_at_ms = 0;
  std::int64_t last_used_ms = 0;  // 0: never used
};

// Why a pairing code was not traded for a token.
enum class PairingOutcome { Paired, WrongCode, Expired, AlreadyUsed, TooManyTries };

struct PairingResult {
  PairingOutcome outcome = PairingOutcome::WrongCode;
  std::string token;  // only when Paired: handed to the device once
  std::string device_name;
};

// Who may press the web controller's buttons: the pairing code on show, the
// paired devices and script tokens, and the access settings.
//
// Thread rule: every member takes mutex_, so the web server's route workers
// (token checks, pairing) and the GUI thread (codes, tokens, rename, revoke,
// settings) may call in at any time; a revoke is seen by the next request.
// The change callback runs outside mutex_ under its own leaf lock.
//
// The file ("devices.json" in the data folder) holds names, times and token
// hashes only; it is rewritten whole and atomically, readable by its owner
// alone (one found readable by others is made so when read). Tokens and codes
// never go to the log.
class DeviceRegistry {
 public:
  using Clock = std::function<std::int64_t()>;  // milliseconds since the epoch

  static constexpr std::int64_t kCodeLifetimeMs = 2 * 60 * 1000;
  static constexpr int kTriesPerMinute = 5;

  // Reads `file_path` when it exists. A file that cannot be read as a device
  // list is kept beside it as "<name>.bad" and every device counts as revoked.
  DeviceRegistry(std::string file_path, Logger log, Clock clock = {});

  // ---- settings ----
  void set_access(const WebAccessSettings& access);
  WebAccessSettings access() const;

  // ---- pairing (GUI thread makes the code, a device trades it) ----
  // A fresh code ("ABCD-EFGH", 40 random bits) valid for 2 minutes and one
  // device; it replaces the code before.
  std::string new_pairing_code();
  // Milliseconds until the code on show expires; 0 when there is none or it is used.
  std::int64_t pairing_code_remaining_ms() const;
  // The name of the device that traded `code` for a token; nothing while it is
  // unused or once a newer code replaced it.
  std::optional<std::string> paired_with_code(const std::string& code) const;
  // Trades `code` (letter case, spaces and dashes ignored) for a new device
  // token named `device_name`. A wrong code counts against `address`; once it
  // sent kTriesPerMinute wrong codes within a minute, every try is refused
  // until the oldest is a minute old, the right code included.
  PairingResult pair(const std::string& code, const std::string& device_name, const std::string& address);

  // ---- tokens ----
  // A named token for a script or button box; the only time it is seen.
  std::string new_script_token(const std::string& name);
  // The name of the device whose token this is, marking it used now unless
  // `mark_used` is false; nothing for an unknown or revoked token.
  std::optional<std::string> device_for_token(const std::string& token, bool mark_used = true);

  // ---- the list ----
  std::vector<PairedDevice> devices() const;
  bool rename(const std::string& id, const std::string& name);
  bool revoke(const std::string& id);
  // Writes last-used times not yet on disk (the clean end).
  void flush();

  // Called after every change to the list (pairing, a first use, a rename, ...), from any thread.
  void set_on_change(std::function<void()> callback);

  const std::string& file_path() const { return file_path_; }

 private:
  struct Entry {
    PairedDevice device;
    std::string token_sha256;  // hex
  };
  struct Code {
    std::string text;  // normalised: 8 characters, no dash
    std::int64_t expires_ms = 0;
    bool used = false;
    std::string device_name;  // of the device that used it
  };

  std::int64_t now() const;
  void load();
  void restrict_file_to_owner();
  void save_locked();  // logs a failure: a list that could not be written stays in memory
  std::string add_locked(const std::string& name, bool script_token, std::string* token_out);
  bool too_many_tries_locked(const std::string& address, std::int64_t now_ms);
  void changed();

  const std::string file_path_;
  const Logger log_;
  const Clock clock_;
  mutable std::mutex mutex_;
  WebAccessSettings access_;
  std::vector<Entry> entries_;
  std::optional<Code> code_;
  std::vector<std::pair<std::string, std::vector<std::int64_t>>> wrong_tries_;  // address, times
  std::int64_t last_saved_ms_ = 0;
  bool unsaved_use_ = false;
  std::mutex callback_mutex_;
  std::function<void()> on_change_;
};
