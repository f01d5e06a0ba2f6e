#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/imports/provider_import.h"
#include "base/logger.h"
#include "engine/json.h"
#include "engine/tournament.h"
#include "providers/bracket_view.h"
#include "providers/result_report.h"

class CancelSignal;
class Config;
struct InstallSettings;

// A setting of the installation that a provider brings: read from settings.json
// under `file_key`, overridden by the environment variable `variable`.
struct ProviderSetting {
  std::string file_key;
  std::string variable;
  std::string default_value;
  bool empty_variable_clears = false;  // else an empty variable is ignored
};

// The key or token an import sends with its requests: where it is kept (an entry
// of config.cfg, else a key file, else the installation's fallback) and how the
// texts name it. app/imports/provider_key.h settles it at start.
struct ProviderKeySetting {
  std::string config_key;        // config.cfg's entry holding the key in force
  std::string location_key;      // config.cfg's entry naming another key file
  std::string default_key_file;  // the key file when none is named, inside the data folder
  std::string label;             // as the operator reads it, e.g. "Challonge API key"
  std::string short_name;        // in "The <short_name> file could not be read", e.g. "Challonge key"
  std::string noun;              // "key" or "token", in the places text
  ProviderSetting fallback;
  std::string fallback_help;  // the fallback's sentence in --help and the man page
  std::string where_to_make;  // for the operator who has none yet; may be empty
};

// A configuration key that an import sets and Open resets to `cleared`. Keys the
// configuration lacks are left out unless `cleared_when_absent`, so a
// configuration that never saw the provider is written as before.
struct RememberedKey {
  std::string name;
  Json cleared;
  bool cleared_when_absent = false;
};

// Everything the program knows of one bracket service: the import panel, Open,
// the installation settings and --help all read it from the registry.
struct ImportProvider {
  // A failure throws the provider's error and builds nothing; a cancel signalled
  // meanwhile throws RequestCancelled. Runs off the store's thread on a copy.
  using Fetch = std::function<BuiltImport(Tournament base, const ImportSource& source, CancelSignal* cancel,
                                          const Logger& log)>;

  std::string id;            // names the menu entry's object: "import_<id>"
  std::string name;          // in texts: "Open from <name>: ..."
  std::string menu_text;     // with its & shortcut
  std::string code_title;    // the code prompt's title
  std::string code_prompt;   // the code prompt's line, e.g. "Paste challonge.com tournament code"
  std::string busy_message;  // in the status bar while the import runs
  ProviderSetting api;       // base URL of the service, with scheme
  std::optional<ProviderKeySetting> key;
  std::string notice_after;  // error catalogue code shown after the import, or empty
  std::vector<RememberedKey> remembered;
  Fetch fetch;
  // The service's current view of an imported tournament, for following it
  // while it is open; empty for a provider whose imports cannot be followed.
  // Throws as `fetch` does. Runs off the store's thread.
  using Follow = std::function<BracketView(const ImportSource& source, CancelSignal* cancel)>;
  Follow follow;
  // Sends one report about a match of an imported tournament and says what the
  // service made of it; empty for a provider that takes no results (FACEIT).
  // Only a cancel throws (RequestCancelled). Runs off the store's thread.
  using Report = std::function<ReportReply(const ImportSource& source, const ResultReport& report,
                                           CancelSignal* cancel)>;
  Report report;
};

// The provider's import, which keeps where it came from in the tournament when
// the provider can follow it ("Follow <name>" on).
BuiltImport run_import(const ImportProvider& provider, Tournament base, const ImportSource& source,
                       CancelSignal* cancel, const Logger& log);

// Where the provider's service is, with the key in force (empty when none is
// set), for what runs without the operator at hand: following and reporting.
ImportSource service_source(const ImportProvider& provider, const Config& config, const InstallSettings& settings);
// Why nothing can be sent with `source`: "no <key> is set" for a provider whose
// key it lacks; empty when it can.
std::string missing_key(const ImportProvider& provider, const ImportSource& source);
