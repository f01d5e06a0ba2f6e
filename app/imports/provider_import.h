#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/commands/stale_views.h"
#include "base/logger.h"
#include "engine/json.h"
#include "engine/tournament.h"
#include "engine/zentrel_error.h"
#include "providers/http_client.h"

class CancelSignal;

// A tournament fetched, checked and built from a provider apart from the store,
// ready to take the store's place through TournamentService::take_import.
struct BuiltImport {
  Tournament tournament;
  // When the labels follow: labels_now after a complete Challonge load (as its
  // import always did), labels otherwise, a stopped load included (when
  // automatic writing is on).
  StaleViews labels = StaleViews::labels;
  // A Challonge load that stopped: for the operator, which match stopped it and why.
  std::optional<std::string> stop_reason;
  // Set in the configuration (not saved): where the tournament came from.
  Json remembered = Json::object();
};

// Where an import fetches from, and how long it may take.
struct ImportSource {
  std::string code;     // the operator's tournament code
  std::string api_base;
  std::string api_key;  // for a provider with a key
  HttpTimeouts timeouts;
};

// A code that names several things to import (a tournament with several
// events): the fetch raises it with what to choose from, the window asks the
// operator and starts the import again with the chosen option's code.
class ImportChoiceNeeded : public ZentrelError {
 public:
  struct Option {
    std::string label;  // as the operator reads it
    std::string code;   // what the import is started again with
  };
  ImportChoiceNeeded(std::string title, std::string prompt, std::vector<Option> options)
      : ZentrelError(prompt), title(std::move(title)), prompt(std::move(prompt)), options(std::move(options)) {}
  std::string kind() const override { return "ImportChoiceNeeded"; }
  std::string title;
  std::string prompt;
  std::vector<Option> options;
};

// The build step of a Challonge import alone, from a poll already made. `base` is
// a copy of the store (its settings carry over), never the store itself.
BuiltImport built_challonge_import(Tournament base, const Json& poll, const std::string& code, const Logger& log);
