/*
 * Keeps the list of devices and script tokens known to the web controller, and trades a
 * short-lived pairing code for a long random token. new_pairing_code() stores a code, pair()
 * checks it and adds an entry through add_locked(), and device_for_token() later finds that entry
 * by the SHA-256 of the token. Changes to the list are made under mutex_ and passed to
 * save_locked() before the lock is released; the change callback follows after it. Last-used times
 * are the exception: they may wait in memory for a later save or flush().
 */
#include "app/access/device_registry.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>

#include "base/file_errors.h"
#include "base/file_io.h"
#include "base/json_text.h"
#include "base/platform_files.h"
#include "engine/json.h"
#include "engine/uuid.h"

namespace {

// No 0/O, 1/I/L or U: easy to read off a screen and type on a phone. 32
// symbols, so 8 of them are 40 bits.
constexpr char kCodeAlphabet[] = "ABCDEFGHJKMNPQRSTVWXYZ0123456789";
constexpr std::size_t kCodeLength = 8;
constexpr int kTokenBytes = 32;
constexpr std::int64_t kMinuteMs = 60 * 1000;
// A token's first use is written at once; later uses at most this often.
constexpr std::int64_t kLastUsedSaveIntervalMs = kMinuteMs;

std::string random_code() {
  std::string code;
  for (std::size_t i = 0; i < kCodeLength; ++i) {
    // bounded(32) yields 0 to 31, so the index stays on the alphabet's 32 symbols and never
    // reaches the closing null; the number must change together with the alphabet.
    code.push_back(kCodeAlphabet[QRandomGenerator::system()->bounded(32)]);
  }
  return code;
}

std::string random_token() {
  QByteArray bytes(kTokenBytes, Qt::Uninitialized);
  // fillRange() counts 32-bit words, not bytes: 32 / 4 = 8 words. kTokenBytes must stay a multiple
  // of 4, or the last bytes would be left uninitialised.
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), kTokenBytes / 4);
  return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
}

std::string sha256_hex(const std::string& text) {
  return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256).toHex().toStdString();
}

// Runs over the whole of `expected` whatever `given` holds, so the time taken
// says nothing about how much of a code or hash was right.
bool equal_in_constant_time(const std::string& given, const std::string& expected) {
  // A different length starts the result at 1, which no later step can clear. For a longer text
  // that begins with the whole of `expected`, this is the only sign of a mismatch.
  unsigned char difference = given.size() == expected.size() ? 0 : 1;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const unsigned char c = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
    difference |= static_cast<unsigned char>(c ^ static_cast<unsigned char>(expected[i]));
  }
  return difference == 0;
}

// Brings typed text to the form in which Code::text is stored: "abcd-ef gh" becomes "ABCDEFGH".
std::string normalised_code(const std::string& typed) {
  std::string code;
  // unsigned char, because isspace() and toupper() are undefined for negative values other than
  // EOF, which a plain char can hold for non-ASCII bytes.
  for (const unsigned char c : typed) {
    if (std::isspace(c) || c == '-') continue;
    code.push_back(static_cast<char>(std::toupper(c)));
    if (code.size() > 64) break;  // nothing longer can match
  }
  return code;
}

std::string time_text(std::int64_t ms) {
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs).toStdString();
}

// Returns 0 for anything that is not a valid time, including the null that save_locked() writes
// for a token never used, so 0 comes back as 0.
std::int64_t time_of(const Json& value) {
  if (!value.is_string()) return 0;
  const QDateTime time = QDateTime::fromString(QString::fromStdString(value.get<std::string>()), Qt::ISODateWithMs);
  return time.isValid() ? time.toMSecsSinceEpoch() : 0;
}

// Lower case only: sha256_hex() produces lower case and the comparison is byte by byte, so an
// upper-case hash from the file could never match a token.
bool is_sha256_hex(const std::string& text) {
  return text.size() == 64 &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

DeviceRegistry::DeviceRegistry(std::string file_path, Logger log, Clock clock)
    : file_path_(std::move(file_path)), log_(std::move(log)), clock_(std::move(clock)) {
  load();
}

std::int64_t DeviceRegistry::now() const {
  return clock_ ? clock_() : QDateTime::currentMSecsSinceEpoch();
}

void DeviceRegistry::load() {
  if (file_path_.empty() || !path_exists(file_path_)) return;
  try {
    const Json file = Json::parse(read_whole_file(file_path_));
    restrict_file_to_owner();
    // at() throws on a missing id, name or hash, which rejects the whole file; value() lets the
    // kind and the times be absent.
    for (const Json& item : file.at("devices")) {
      Entry entry;
      entry.device.id = item.at("id").get<std::string>();
      entry.device.name = item.at("name").get<std::string>();
      entry.device.script_token = item.value("kind", std::string()) == "token";
      entry.device.paired_at_ms = time_of(item.value("paired_at", Json()));
      entry.device.last_used_ms = time_of(item.value("last_used", Json()));
      entry.token_sha256 = item.at("token_sha256").get<std::string>();
      if (!is_sha256_hex(entry.token_sha256)) throw std::runtime_error("a token hash is not SHA-256 hex");
      entries_.push_back(std::move(entry));
    }
  } catch (const std::exception& error) {
    // Entries read before the faulty one go too, so the list is loaded whole or not at all.
    entries_.clear();
    const std::string kept = file_path_ + ".bad";
    // Moved aside because the next save writes to file_path_ and would replace the old contents.
    rename_path(file_path_, kept);
    log_.error("The paired devices in " + file_path_ + " cannot be read (" + error.what() +
               "); the file is kept as " + kept + " and every device must pair again.");
  }
}

// The token hashes are for the owner's eyes only, also in a file put there by hand.
void DeviceRegistry::restrict_file_to_owner() {
  try {
    if (const auto tightened = restrict_to_owner(file_path_)) log_.warning(*tightened);
  } catch (const FileWriteError& error) {
    log_.warning(error.what());
  }
}

void DeviceRegistry::save_locked() {
  Json list = Json::array();
  for (const Entry& entry : entries_) {
    Json item = Json::object();
    item["id"] = entry.device.id;
    item["name"] = entry.device.name;
    item["kind"] = entry.device.script_token ? "token" : "device";
    item["paired_at"] = time_text(entry.device.paired_at_ms);
    item["last_used"] = entry.device.last_used_ms ? Json(time_text(entry.device.last_used_ms)) : Json(nullptr);
    item["token_sha256"] = entry.token_sha256;
    list.push_back(std::move(item));
  }
  Json file = Json::object();
  file["devices"] = std::move(list);
  // Restarts the interval that device_for_token() leaves between saves, even when there is no path
  // or the write fails, so later uses do not trigger a write on every request.
  last_saved_ms_ = now();
  unsaved_use_ = false;
  if (file_path_.empty()) return;
  try {
    write_file_atomically(file_path_, to_json_text(file), true);
  } catch (const std::exception& error) {
    log_.error(std::string("The paired devices cannot be saved: ") + error.what());
  }
}

void DeviceRegistry::set_access(const WebAccessSettings& access) {
  std::lock_guard lock(mutex_);
  access_ = access;
}

WebAccessSettings DeviceRegistry::access() const {
  std::lock_guard lock(mutex_);
  return access_;
}

std::string DeviceRegistry::new_pairing_code() {
  std::string code = random_code();
  {
    std::lock_guard lock(mutex_);
    // Stored without the dash, which is only added for display, so it can be compared with
    // normalised_code(). Wrong tries already counted stay counted.
    code_ = Code{code, now() + kCodeLifetimeMs, false, {}};
  }
  return code.substr(0, 4) + "-" + code.substr(4);
}

std::int64_t DeviceRegistry::pairing_code_remaining_ms() const {
  std::lock_guard lock(mutex_);
  if (!code_ || code_->used) return 0;
  return std::max<std::int64_t>(0, code_->expires_ms - now());
}

std::optional<std::string> DeviceRegistry::paired_with_code(const std::string& code) const {
  std::lock_guard lock(mutex_);
  // Expiry is not checked: the name stays available after the two minutes, until a new code
  // replaces this one.
  if (!code_ || !code_->used || normalised_code(code) != code_->text) return std::nullopt;
  return code_->device_name;
}

// Needs mutex_ held. With wrong tries at 0, 10, 20, 30 and 40 s, a try at 59 s finds five and is
// refused; at 60 s the first is dropped, four remain and the try is checked. Refused tries are not
// recorded, so they do not prolong the wait.
bool DeviceRegistry::too_many_tries_locked(const std::string& address, std::int64_t now_ms) {
  // Forget addresses whose tries are all older than a minute, so the list stays small.
  for (auto& [_, times] : wrong_tries_) {
    times.erase(std::remove_if(times.begin(), times.end(), [now_ms](std::int64_t t) { return now_ms - t >= kMinuteMs; }),
                times.end());
  }
  wrong_tries_.erase(std::remove_if(wrong_tries_.begin(), wrong_tries_.end(),
                                    [](const auto& tries) { return tries.second.empty(); }),
                     wrong_tries_.end());
  const auto found = std::find_if(wrong_tries_.begin(), wrong_tries_.end(),
                                  [&address](const auto& tries) { return tries.first == address; });
  return found != wrong_tries_.end() && found->second.size() >= static_cast<std::size_t>(kTriesPerMinute);
}

PairingResult DeviceRegistry::pair(const std::string& code, const std::string& device_name,
                                   const std::string& address) {
  PairingResult result;
  {
    std::lock_guard lock(mutex_);
    const std::int64_t now_ms = now();
    if (too_many_tries_locked(address, now_ms)) {
      result.outcome = PairingOutcome::TooManyTries;
      return result;
    }
    // The code is compared before its state is looked at, so only a caller with the right code
    // learns that it is used or expired, and such a try is not counted as wrong. Before the first
    // code is made, every try is wrong.
    const bool right = code_ && equal_in_constant_time(normalised_code(code), code_->text);
    if (!right) {
      const auto found = std::find_if(wrong_tries_.begin(), wrong_tries_.end(),
                                      [&address](const auto& tries) { return tries.first == address; });
      if (found == wrong_tries_.end()) {
        wrong_tries_.emplace_back(address, std::vector<std::int64_t>{now_ms});
      } else {
        found->second.push_back(now_ms);
      }
      result.outcome = PairingOutcome::WrongCode;
      return result;
    }
    if (code_->used) {
      result.outcome = PairingOutcome::AlreadyUsed;
      return result;
    }
    if (now_ms >= code_->expires_ms) {
      result.outcome = PairingOutcome::Expired;
      return result;
    }
    // Marked under the same lock as the checks, so of two devices sending the code at once only
    // one gets a token.
    code_->used = true;
    code_->device_name = device_name;
    add_locked(device_name, false, &result.token);
    result.outcome = PairingOutcome::Paired;
    result.device_name = device_name;
  }
  log_.info("A device paired with the web controller: " + device_name);
  // Called after the lock is released: a callback that calls devices() takes mutex_, which is not
  // recursive.
  changed();
  return result;
}

std::string DeviceRegistry::add_locked(const std::string& name, bool script_token, std::string* token_out) {
  *token_out = random_token();
  Entry entry;
  entry.device.id = new_uuid_v4();
  entry.device.name = name;
  entry.device.script_token = script_token;
  entry.device.paired_at_ms = now();
  entry.token_sha256 = sha256_hex(*token_out);
  entries_.push_back(entry);
  save_locked();
  return entry.device.id;
}

std::string DeviceRegistry::new_script_token(const std::string& name) {
  std::string token;
  {
    std::lock_guard lock(mutex_);
    add_locked(name, true, &token);
  }
  log_.info("A token for the web controller was made: " + name);
  changed();
  return token;
}

std::optional<std::string> DeviceRegistry::device_for_token(const std::string& token, bool mark_used) {
  if (token.empty()) return std::nullopt;
  const std::string hash = sha256_hex(token);
  std::optional<std::string> name;
  bool first_use = false;
  {
    std::lock_guard lock(mutex_);
    for (Entry& entry : entries_) {
      // Every entry is compared, so the time says nothing about which one matched.
      if (equal_in_constant_time(hash, entry.token_sha256) && !name) {
        name = entry.device.name;
        if (!mark_used) continue;
        first_use = entry.device.last_used_ms == 0;
        entry.device.last_used_ms = now();
        unsaved_use_ = true;
      }
    }
    // After a save at 0 s, a later use at 20 s only changes memory and one at 60 s writes the
    // file, unless something else saved in between.
    if (name && (first_use || now() - last_saved_ms_ >= kLastUsedSaveIntervalMs)) save_locked();
  }
  if (first_use) changed();
  return name;
}

std::vector<PairedDevice> DeviceRegistry::devices() const {
  std::lock_guard lock(mutex_);
  std::vector<PairedDevice> list;
  for (const Entry& entry : entries_) list.push_back(entry.device);
  return list;
}

bool DeviceRegistry::rename(const std::string& id, const std::string& name) {
  {
    std::lock_guard lock(mutex_);
    const auto found =
        std::find_if(entries_.begin(), entries_.end(), [&id](const Entry& entry) { return entry.device.id == id; });
    if (found == entries_.end()) return false;
    if (found->device.name == name) return true;
    found->device.name = name;
    save_locked();
  }
  changed();
  return true;
}

bool DeviceRegistry::revoke(const std::string& id) {
  std::string name;
  {
    std::lock_guard lock(mutex_);
    const auto found =
        std::find_if(entries_.begin(), entries_.end(), [&id](const Entry& entry) { return entry.device.id == id; });
    if (found == entries_.end()) return false;
    name = found->device.name;
    entries_.erase(found);
    save_locked();
  }
  log_.info("Revoked the web controller access of " + name);
  changed();
  return true;
}

void DeviceRegistry::flush() {
  std::lock_guard lock(mutex_);
  if (unsaved_use_) save_locked();
}

void DeviceRegistry::set_on_change(std::function<void()> callback) {
  std::lock_guard lock(callback_mutex_);
  on_change_ = std::move(callback);
}

void DeviceRegistry::changed() {
  // Held during the call, so once set_on_change() returns the previous callback is no longer
  // running. The callback itself must not call set_on_change() or anything that ends in changed(),
  // such as a rename() to a new name, because that would lock this mutex again.
  std::lock_guard lock(callback_mutex_);
  if (on_change_) on_change_();
}
