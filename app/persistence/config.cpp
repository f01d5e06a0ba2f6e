#include "app/persistence/config.h"

#include "base/file_io.h"
#include "app/startup/folders.h"
#include "base/json_text.h"

namespace {

// A key taken from the key file or the fallback key stays in memory only: the
// file gets back what it held when it was read.
Json as_written(const Config& config) {
  Json values = config.values();
  for (const char* entry : service_key_entries) {
    if (config.key_in_file_is_live(entry)) continue;
    if (const std::optional<Json> as_read = config.key_as_read(entry)) {
      values[entry] = *as_read;
    } else {
      values.erase(entry);
    }
  }
  return values;
}

bool holds_obs_password(const Config& config) {
  const auto password = config.values().find(obs_password_key);
  return password != config.values().end() && password->is_string() && !password->get<std::string>().empty();
}

}  // namespace

Config::Config(std::string data_folder, Json values)
    : data_folder_(std::move(data_folder)), values_(std::move(values)) {}

std::string Config::path() const { return join_path(data_folder_, "config.cfg"); }

bool Config::auto_write_to_stream() const {
  const auto setting = values_.find("auto-write-changes-to-stream");
  return setting == values_.end() || !setting->is_boolean() || setting->get<bool>();
}

std::optional<Json> Config::key_as_read(const std::string& entry) const {
  const auto key = keys_.find(entry);
  return key == keys_.end() ? std::nullopt : key->second.as_read;
}

bool Config::key_in_file_is_live(const std::string& entry) const {
  const auto key = keys_.find(entry);
  return key == keys_.end() || key->second.in_file_is_live;
}

bool holds_service_key(const Json& values, const std::string& entry) {
  const auto key = values.find(entry);
  return key != values.end() && key->is_string() && !key->get_ref<const std::string&>().empty();
}

bool holds_secret(const Config& config) {
  if (holds_obs_password(config)) return true;
  const Json written = as_written(config);
  for (const char* entry : service_key_entries) {
    if (holds_service_key(written, entry)) return true;
  }
  return false;
}

void save_config(const Config& config_to_save) {
  write_file_atomically(config_to_save.path(), to_json_text(as_written(config_to_save)), holds_secret(config_to_save));
}

std::optional<std::string> Config::open_file() const {
  const auto openfile = values_.find("openfile");
  if (openfile == values_.end() || !openfile->is_string() || openfile->get<std::string>().empty()) return std::nullopt;
  return openfile->get<std::string>();
}
