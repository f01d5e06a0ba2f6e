/*
 * Adds one menu entry per import provider and carries an import from the click to the changed
 * tournament. open collects the key and the tournament code, start hands a snapshot of the
 * tournament to a background job, and the job ends in take or in failed. Both first end the busy
 * state that start began. A failure that asks for a choice leads back to start with another code,
 * so one click can run several jobs in turn.
 */
#include "ui/import_panel.h"

#include "app/persistence/config.h"
#include "app/startup/install_settings.h"
#include "app/imports/import_providers.h"
#include "app/imports/provider_key.h"
#include "app/commands/tournament_service.h"
#include "providers/network_error.h"
#include "ui/dialogs.h"
#include "ui/error_dialog.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>

#include <utility>

namespace {

// The operator's tournament code; nothing when the dialog was cancelled or left empty.
std::optional<std::string> asked_code(Dialogs& dialogs, QWidget* parent, const QString& title,
                                      const QString& prompt) {
  const std::optional<QString> code = dialogs.text(parent, title, prompt);
  if (!code || code->isEmpty()) return std::nullopt;
  return code->toStdString();
}

constexpr int kCancelledNoticeMs = 5000;

}  // namespace

ImportPanel::ImportPanel(QMainWindow& window, QMenu& menu, QAction* before, const Config& config,
                         const InstallSettings& settings, Dialogs& dialogs, TournamentService& service,
                         const ErrorDialog& errors, Logger log)
    : window_(window),
      config_(config),
      settings_(settings),
      dialogs_(dialogs),
      service_(service),
      errors_(errors),
      log_(std::move(log)),
      providers_(import_providers()) {
  // Each entry goes before the same action, so the menu keeps the providers' order. The click
  // handlers hold references to the elements of providers_, so that list must not change after
  // this loop.
  for (const ImportProvider& provider : providers_) {
    auto* entry = new QAction(QString::fromStdString(provider.menu_text), &menu);
    entry->setObjectName(QString::fromStdString("import_" + provider.id));
    menu.insertAction(before, entry);
    QObject::connect(entry, &QAction::triggered, &window_, [this, &provider] { open(provider); });
    entries_.push_back(entry);
  }
}

// The job's callbacks capture this, so a running job is told to stop when the panel goes.
ImportPanel::~ImportPanel() { job_.cancel(); }

// Reads provider.key without a test, so call it only for a provider that has one.
std::optional<std::string> ImportPanel::key_for(const ImportProvider& provider) const {
  return config_.provider_key(provider.key->config_key);
}

void ImportPanel::open(const ImportProvider& provider) {
  errors_.run_guarded([this, &provider] {
    // One import at a time: a click during a running job does nothing.
    if (job_.running()) return;
    std::string api_key;
    // A provider without a key setting goes on with an empty api_key. Where a key is needed, it is
    // checked before the code is asked for, so the operator types nothing in vain.
    if (provider.key) {
      const std::optional<std::string> key = key_for(provider);
      const ProviderKeySetting& setting = *provider.key;
      if (!key) {
        log_.warning("Open from " + provider.name + ": no " + setting.label + " is set.");
        dialogs_.warning(&window_, QString::fromStdString("No " + setting.label),
                         QString::fromStdString("Importing from " + provider.name + " needs a " + setting.label +
                                                ", and none is set.\n\n" + key_places(config_, setting)));
        return;
      }
      api_key = *key;
    }
    const std::optional<std::string> code = asked_code(dialogs_, &window_, QString::fromStdString(provider.code_title),
                                                       QString::fromStdString(provider.code_prompt));
    if (!code) return;
    start(provider, ImportSource{*code, settings_.provider_setting(provider.api.file_key), api_key, timeouts_});
  });
}

void ImportPanel::start(const ImportProvider& provider, const ImportSource& source) {
  enable_entries(false);
  busy_.emplace(window_.statusBar(), QString::fromStdString(provider.busy_message), [this] { job_.cancel(); });
  // The job gets copies of the provider, the source and the tournament's snapshot, so it does not
  // depend on the caller's references after start returns. Building only produces a result; the
  // tournament changes later, when the returned function calls take.
  job_.start(
      [this, provider, source, base = service_.snapshot(), log = log_](CancelSignal& cancel) -> BackgroundJob::Finish {
        auto built = std::make_shared<BuiltImport>(run_import(provider, base, source, &cancel, log));
        return [this, built, provider] { take(*built, provider); };
      },
      [this, provider, source](std::exception_ptr failure) { failed(failure, provider, source); });
}

void ImportPanel::enable_entries(bool enabled) {
  for (QAction* entry : entries_) entry->setEnabled(enabled);
}

void ImportPanel::end_busy() {
  busy_.reset();
  enable_entries(true);
}

void ImportPanel::take(BuiltImport& built, const ImportProvider& provider) {
  end_busy();
  // Copied first, because the next step moves built away and the notice still needs the reason.
  const std::optional<std::string> stop_reason = built.stop_reason;
  errors_.run_guarded([&] {
    service_.take_import(std::move(built));
    // Reached only if take_import did not throw; otherwise the guard reports that failure and this
    // notice is left out.
    if (!provider.notice_after.empty()) errors_.show_error(provider.notice_after, nullptr, stop_reason);
  });
}

void ImportPanel::failed(std::exception_ptr failure, const ImportProvider& provider, const ImportSource& source) {
  end_busy();
  try {
    // Rethrowing is the way to sort an exception_ptr by type. A needed choice and a cancelled
    // request are normal outcomes with their own handling; the rest goes to the error dialog
    // through the guard.
    std::rethrow_exception(failure);
  } catch (const ImportChoiceNeeded& choice) {
    choose_and_start(choice, provider, source);
  } catch (const RequestCancelled&) {
    log_.info("The import was cancelled.");
    window_.statusBar()->showMessage("The import was cancelled.", kCancelledNoticeMs);
  } catch (...) {
    errors_.run_guarded([failure] { std::rethrow_exception(failure); });
  }
}

// source is a copy, so its code can be replaced while the key, the provider setting and the
// timeouts carry over without asking again.
void ImportPanel::choose_and_start(const ImportChoiceNeeded& choice, const ImportProvider& provider,
                                   ImportSource source) {
  QStringList labels;
  for (const ImportChoiceNeeded::Option& option : choice.options) labels << QString::fromStdString(option.label);
  const std::optional<int> picked = dialogs_.item(&window_, QString::fromStdString(choice.title),
                                                  QString::fromStdString(choice.prompt), labels);
  // With three options only 0 to 2 pass. Closing the dialog ends the import here, with the
  // tournament unchanged and the entries already enabled again.
  if (!picked || *picked < 0 || static_cast<std::size_t>(*picked) >= choice.options.size()) return;
  source.code = choice.options[static_cast<std::size_t>(*picked)].code;
  log_.info("Open from " + provider.name + ": " + source.code + " chosen.");
  start(provider, source);
}
