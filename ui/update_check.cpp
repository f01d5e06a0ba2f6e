#include "ui/ui.h"

#include "app/config.h"
#include "base/file_io.h"
#include "app/install_settings.h"
#include "base/json_syntax.h"
#include "ui/busy_indicator.h"
#include "ui/update_check_error.h"

#include <QStatusBar>

namespace {

struct SplitUrl {
  std::string service;  // "scheme://host[:port]"
  std::string target;   // path and query, "/" when the address has none
};

SplitUrl split_url(const std::string& url) {
  const std::size_t scheme_end = url.find("://");
  const std::size_t path_start = scheme_end == std::string::npos ? std::string::npos : url.find('/', scheme_end + 3);
  if (path_start == std::string::npos) return {url, "/"};
  return {url.substr(0, path_start), url.substr(path_start)};
}

Json json_object_of(const std::string& text, const std::string& what) {
  Json parsed;
  try {
    parsed = parse_json_text(text);
  } catch (const JsonSyntaxError& error) {
    throw UpdateCheckError(what + " is not valid JSON: " + error.what());
  }
  if (!parsed.is_object()) throw UpdateCheckError(what + " does not hold a JSON object.");
  return parsed;
}

// The remote version file, or nothing when the service answers with an error status.
std::optional<Json> fetch_version_file(const std::string& url, HttpTimeouts timeouts) {
  const SplitUrl address = split_url(url);
  HttpClient client(address.service, timeouts);
  const HttpResponse response = client.get(address.target);
  if (response.status >= 400) return std::nullopt;
  const std::string what = "The version file at " + url;
  Json remote = json_object_of(response.body, what);
  if (!remote.contains("version")) throw UpdateCheckError(what + " names no version.");
  return remote;
}

bool is_true(const Json& object, const char* key) {
  const auto value = object.find(key);
  return value != object.end() && value->is_boolean() && value->get<bool>();
}

}  // namespace

// Compares with config.cfg as it is on disk, not with the configuration in memory:
// the file's "version" is that of the program that last saved it.
void Ui::version_check() {
  if (settings_.version_url.empty()) return;
  std::optional<Json> remote;
  {
    BusyIndicator busy(statusBar(), "Checking for updates…");
    remote = fetch_version_file(settings_.version_url, version_check_timeouts);
  }
  if (!remote) return;
  const Json on_disk = json_object_of(read_whole_file(config.path()), "The configuration file " + config.path());
  if (is_true(on_disk, "version_checked")) return;
  const auto local_version = on_disk.find("version");
  if (local_version != on_disk.end() && *local_version == (*remote)["version"]) return;
  show_error("CLIENT_OUT_OF_DATE");
  config.values()["version_checked"] = true;
  save_config(config);
}
