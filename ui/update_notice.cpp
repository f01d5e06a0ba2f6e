/*
 * Asks a remote JSON version file whether the installed program is out of date. check() puts a
 * message in the status bar and starts a job whose worker part does only the download and the
 * parsing. What that part hands back, a closure or an exception, is dealt with in a later step
 * that first clears the message. From there compare() or the rethrown failure runs inside the
 * error dialog's guard, so both kinds of trouble are reported the same way. An HTTP error status
 * is no failure: it becomes an empty optional and the check ends silently.
 */
#include "ui/update_notice.h"

#include "app/persistence/config.h"
#include "app/startup/install_settings.h"
#include "app/commands/tournament_service.h"
#include "base/file_io.h"
#include "base/json_syntax.h"
#include "ui/error_dialog.h"
#include "ui/update_check_error.h"

#include <QStatusBar>

#include <memory>
#include <string>

namespace {

const QString kChecking = "Checking for updates…";

struct SplitUrl {
  std::string service;  // "scheme://host[:port]"
  std::string target;   // path and query, "/" when the address has none
};

// The search for the path starts three characters past the scheme's colon, so the slashes of "://"
// are not mistaken for it.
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
std::optional<Json> fetch_version_file(const std::string& url, HttpTimeouts timeouts, CancelSignal& cancel) {
  const SplitUrl address = split_url(url);
  HttpClient client(address.service, timeouts, &cancel);
  const HttpResponse response = client.get(address.target);
  if (response.status >= 400) return std::nullopt;
  const std::string what = "The version file at " + url;
  Json remote = json_object_of(response.body, what);
  if (!remote.contains("version")) throw UpdateCheckError(what + " names no version.");
  return remote;
}

// A missing key or a value of another type counts as false; the type is tested before the value is
// read.
bool is_true(const Json& object, const char* key) {
  const auto value = object.find(key);
  return value != object.end() && value->is_boolean() && value->get<bool>();
}

}  // namespace

UpdateNotice::UpdateNotice(QStatusBar& status_bar, const Config& config, const InstallSettings& settings,
                           TournamentService& service, const ErrorDialog& errors)
    : status_bar_(status_bar), config_(config), settings_(settings), service_(service), errors_(errors) {}

void UpdateNotice::check() {
  if (settings_.version_url.empty() || job_.running()) return;
  status_bar_.showMessage(kChecking);
  job_.start(
      [this, url = settings_.version_url, timeouts = timeouts_](CancelSignal& cancel) -> BackgroundJob::Finish {
        auto remote = std::make_shared<std::optional<Json>>(fetch_version_file(url, timeouts, cancel));
        return [this, remote] {
          end_message();
          errors_.run_guarded([&] { compare(*remote); });
        };
      },
      [this](std::exception_ptr failure) {
        end_message();
        errors_.run_guarded([failure] { std::rethrow_exception(failure); });
      });
}

void UpdateNotice::end_message() {
  // A message that something else has put up in the meantime is left alone.
  if (status_bar_.currentMessage() == kChecking) status_bar_.clearMessage();
}

// Compares with config.cfg as it is on disk, not with the configuration in memory:
// the file's "version" is that of the program that last saved it.
void UpdateNotice::compare(const std::optional<Json>& remote) {
  if (!remote) return;
  const Json on_disk = json_object_of(read_whole_file(config_.path()), "The configuration file " + config_.path());
  if (is_true(on_disk, "version_checked")) return;
  const auto local_version = on_disk.find("version");
  // A config file without a "version" counts as differing, so the notice is shown. The remote key
  // is sure to exist, as fetch_version_file throws without it.
  if (local_version != on_disk.end() && *local_version == (*remote)["version"]) return;
  errors_.show_error("CLIENT_OUT_OF_DATE");
  service_.note_update_notice_shown();
}
