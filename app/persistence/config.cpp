#include "app/persistence/config.h"

#include "base/file_io.h"
#include "app/startup/folders.h"
#include "base/json_text.h"

namespace {

const char* const KEY = "challonge_api_key";

// A key taken from the key file or the fallback key stays in memory only: the
// file gets back what it held when it was read.
Json as_written(const Config& config) {
  Json values = config.values();
  if (config.key_in_file_is_live()) return values;
  if (config.key_as_read().has_value()) {
    values[KEY] = *config.key_as_read();
  } else {
    values.erase(KEY);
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

bool holds_challonge_key(const Json& values) {
  const auto key = values.find(KEY);
  return key != values.end() && key->is_string() && !key->get_ref<const std::string&>().empty();
}

bool holds_secret(const Config& config) {
  return holds_obs_password(config) || holds_challonge_key(as_written(config));
}

void save_config(const Config& config_to_save) {
  write_file_atomically(config_to_save.path(), to_json_text(as_written(config_to_save)), holds_secret(config_to_save));
}

std::optional<std::string> Config::open_file() const {
  const auto openfile = values_.find("openfile");
  if (openfile == values_.end() || !openfile->is_string() || openfile->get<std::string>().empty()) return std::nullopt;
  return openfile->get<std::string>();
}
