#include "app/persistence/config_loader.h"

#include "app/startup/app_errors.h"
#include "base/file_io.h"
#include "app/startup/folders.h"
#include "base/json_syntax.h"
#include "base/version.h"

namespace {

const char* const KEY = "challonge_api_key";

// What the file held under each service key's entry, for save_config to write back.
void remember_keys_as_read(Config& config) {
  for (const char* entry : service_key_entries) {
    const auto key = config.values().find(entry);
    config.set_key_as_read(entry, key == config.values().end() ? std::nullopt : std::optional<Json>(*key));
  }
}

LoadedConfig fresh_config(const std::string& data_folder, std::optional<std::string> warning) {
  Config config(data_folder, default_config(data_folder));
  remember_keys_as_read(config);
  save_config(config);
  return LoadedConfig{std::move(config), std::move(warning)};
}

// Why the text cannot be the configuration, or nothing when it can.
std::optional<std::string> problem_with(const std::string& text, Json& parsed) {
  try {
    parsed = parse_json_text(text);
  } catch (const JsonSyntaxError& error) {
    return std::string("it is not valid JSON (") + error.what() + ")";
  }
  if (!parsed.is_object()) return std::string("it holds JSON ") + parsed.type_name() + ", not an object";
  return std::nullopt;
}

}  // namespace

Json default_config(const std::string& data_folder) {
  Json values = Json::object();
  values["openfile"] = join_path(data_folder, "default-tournament.json");
  values["use_challonge"] = false;
  values["challonge_id"] = false;
  values[KEY] = nullptr;
  values["version"] = PROGRAM_VERSION;
  values["auto-write-changes-to-stream"] = true;
  return values;
}

LoadedConfig load_config(const std::string& data_folder) {
  const std::string path = join_path(data_folder, "config.cfg");
  if (!path_exists(path)) return fresh_config(data_folder, std::nullopt);
  std::string text;
  try {
    text = read_whole_file(path);
  } catch (const FileReadError& error) {
    // Never replace a file that could not even be read: it may hold the key.
    throw StartupError(std::string(error.what()) + "; fix or remove it and start again");
  }
  Json parsed;
  if (const auto problem = problem_with(text, parsed)) {
    // A typo in a hand-edited file must not silently destroy its content.
    const std::string kept = path + ".bad";
    write_file_atomically(kept, text, true);  // it may hold a secret
    return fresh_config(data_folder, "config.cfg could not be used: " + *problem + ". Its content was kept as " + kept +
                                         " and the default configuration was written.");
  }
  Config config(data_folder, std::move(parsed));
  remember_keys_as_read(config);
  config.values()["version"] = PROGRAM_VERSION;
  std::optional<std::string> warning;
  if (holds_secret(config)) {
    try {
      warning = restrict_to_owner(path);
    } catch (const FileWriteError& error) {
      warning = error.what();
    }
  }
  return LoadedConfig{std::move(config), std::move(warning)};
}
