/*
 * Imports a tournament from Challonge or FACEIT as a background job. Each command asks for the
 * tournament code, takes a snapshot of the current tournament and gives start a function that
 * builds the import from these copies. The job ends in take, which hands the result to the
 * service, or in failed; both first lift the busy state that start set. Both providers share one
 * job, so a second import cannot begin while one is running.
 */
#include "ui/import_panel.h"

#include "app/config.h"
#include "app/install_settings.h"
#include "app/provider_import.h"
#include "app/provider_key.h"
#include "app/tournament_service.h"
#include "providers/network_error.h"
#include "ui/dialogs.h"
#include "ui/error_dialog.h"

#include <QAction>
#include <QMainWindow>
#include <QStatusBar>

#include <utility>

namespace {

// The operator's tournament code; nothing when the dialog was cancelled or left empty.
std::optional<std::string> asked_code(Dialogs& dialogs, QWidget* parent, const QString& title,
                                      const QString& web_domain) {
  const std::optional<QString> code = dialogs.text(parent, title, "Paste " + web_domain + " tournament code");
  // A cancelled dialog and an empty entry both mean there is nothing to import, and the caller
  // returns without a message.
  if (!code || code->isEmpty()) return std::nullopt;
  return code->toStdString();
}

// A missing, non-string or empty value all count as no key. The type is tested before get, which
// throws on a value that is not a string.
std::optional<std::string> challonge_api_key(const Json& values) {
  const auto key = values.find("challonge_api_key");
  if (key == values.end() || !key->is_string() || key->get<std::string>().empty()) return std::nullopt;
  return key->get<std::string>();
}

// How long the cancel notice stays in the status bar: 5000 ms is 5 seconds.
constexpr int kCancelledNoticeMs = 5000;

}  // namespace

// The connections are bound to the window, not to this panel, so the panel must exist for as long
// as either action can fire.
ImportPanel::ImportPanel(QMainWindow& window, QAction& challonge_action, QAction& faceit_action,
                         const Config& config, const InstallSettings& settings, Dialogs& dialogs,
                         TournamentService& service, const ErrorDialog& errors, Logger log)
    : window_(window),
      challonge_action_(challonge_action),
      faceit_action_(faceit_action),
      config_(config),
      settings_(settings),
      dialogs_(dialogs),
      service_(service),
      errors_(errors),
      log_(std::move(log)) {
  QObject::connect(&challonge_action_, &QAction::triggered, &window_, [this] { open_challonge(); });
  QObject::connect(&faceit_action_, &QAction::triggered, &window_, [this] { open_faceit(); });
}

// The job's functions use this panel, so a running import is told to stop before the members go.
ImportPanel::~ImportPanel() { job_.cancel(); }

void ImportPanel::open_challonge() {
  errors_.run_guarded([this] {
    // Checked here as well as by disabling the actions, because the method can also be called
    // directly.
    if (job_.running()) return;
    // Checked before the code is asked for, so the operator does not paste one in vain.
    const std::optional<std::string> api_key = challonge_api_key(config_.values());
    if (!api_key) {
      log_.warning("Open from Challonge: no Challonge API key is set.");
      dialogs_.warning(&window_, "No Challonge API key",
                       QString::fromStdString("Importing from Challonge needs a Challonge API key, and none is "
                                              "set.\n\n" + challonge_key_places(config_)));
      return;
    }
    const std::optional<std::string> code = asked_code(dialogs_, &window_, "Challonge Tournament ID", "challonge.com");
    if (!code) return;
    const ImportSource source{*code, settings_.challonge_api, *api_key, timeouts_};
    // The snapshot is taken here, while the closure is made, so the job works on its own copies
    // and not on the live service. The true asks take for the best-of warning afterwards.
    start("Importing the tournament from Challonge…", true,
          [base = service_.snapshot(), source, log = log_](CancelSignal& cancel) {
            return fetch_challonge_import(base, source, &cancel, log);
          });
  });
}

void ImportPanel::open_faceit() {
  errors_.run_guarded([this] {
    if (job_.running()) return;
    const std::optional<std::string> code = asked_code(dialogs_, &window_, "FACEIT Tournament ID", "faceit.com");
    if (!code) return;
    const ImportSource source{*code, settings_.faceit_api, "", timeouts_};
    start("Importing the championship from FACEIT…", false, [base = service_.snapshot(), source](CancelSignal& cancel) {
      return fetch_faceit_import(base, source, &cancel);
    });
  });
}

// The actions are disabled and the busy display is set up before the job starts, so that end_busy
// always has a complete state to undo. The display's callback cancels the job.
void ImportPanel::start(const QString& busy_message, bool challonge, Build build) {
  challonge_action_.setEnabled(false);
  faceit_action_.setEnabled(false);
  busy_.emplace(window_.statusBar(), busy_message, [this] { job_.cancel(); });
  job_.start(
      [this, challonge, build = std::move(build)](CancelSignal& cancel) -> BackgroundJob::Finish {
        // Shared ownership keeps the returned closure copyable without copying the import, and
        // lets take move out of it although the closure's own captures are const.
        auto built = std::make_shared<BuiltImport>(build(cancel));
        return [this, built, challonge] { take(*built, challonge); };
      },
      [this](std::exception_ptr failure) { failed(failure); });
}

// Runs before any dialog opens, so the actions are enabled again whatever the outcome.
void ImportPanel::end_busy() {
  busy_.reset();
  challonge_action_.setEnabled(true);
  faceit_action_.setEnabled(true);
}

void ImportPanel::take(BuiltImport& built, bool challonge) {
  end_busy();
  // Copied first, because the import is moved away before the warning needs the reason.
  const std::optional<std::string> stop_reason = built.stop_reason;
  errors_.run_guarded([&] {
    service_.take_import(std::move(built));
    // Skipped when take_import throws: the guard then shows that failure instead. A stop reason,
    // if there is one, becomes the box's extra line.
    if (challonge) errors_.show_error("CHALLONGE_WARNING", nullptr, stop_reason);
  });
}

// The exception is rethrown to learn its type; a cancelled request is the operator's own choice
// and gets a short notice instead of an error box.
void ImportPanel::failed(std::exception_ptr failure) {
  end_busy();
  try {
    std::rethrow_exception(failure);
  } catch (const RequestCancelled&) {
    log_.info("The import was cancelled.");
    window_.statusBar()->showMessage("The import was cancelled.", kCancelledNoticeMs);
  } catch (...) {
    // Thrown again inside the guard, so an import failure gets the same dialog and log lines as
    // any failing command.
    errors_.run_guarded([failure] { std::rethrow_exception(failure); });
  }
}
