/*
 * Turns a Challonge poll into a BuiltImport, whether the load ran to its end or stopped on the
 * way.
 */
#include "app/imports/provider_import.h"

#include <utility>

#include "providers/challonge.h"

BuiltImport built_challonge_import(Tournament base, const Json& poll, const std::string& code, const Logger& log) {
  BuiltImport built;
  // Changes `base` in place and reports how far it got, so it must come before the move below.
  const ChallongeLoad load = load_from_challonge(base, poll, log);
  built.tournament = std::move(base);
  built.labels = load.complete ? StaleViews::labels_now : StaleViews::labels;
  if (!load.complete) built.stop_reason = load.stop_reason;
  built.remembered["use_challonge"] = true;
  built.remembered["challonge_id"] = code;
  return built;
}
