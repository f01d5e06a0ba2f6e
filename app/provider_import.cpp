/*
 * Turns what a bracket service returns for a tournament code into a BuiltImport: the loaded
 * tournament plus the values to remember about its source. Each fetch polls the service, throws
 * TournamentProviderFail for a poll too small to play, and only then loads the poll into its own
 * base, so a refusal comes before any loading.
 */
#include "app/provider_import.h"

#include <utility>

#include "engine/errors.h"
#include "providers/challonge.h"
#include "providers/faceit.h"

BuiltImport built_challonge_import(Tournament base, const Json& poll, const std::string& code, const Logger& log) {
  BuiltImport built;
  // The load works on base in place, so it has to run before base is moved into the result.
  const ChallongeLoad load = load_from_challonge(base, poll, log);
  built.tournament = std::move(base);
  built.labels = load.complete ? StaleViews::labels_now : StaleViews::labels;
  if (!load.complete) built.stop_reason = load.stop_reason;
  built.remembered["use_challonge"] = true;
  built.remembered["challonge_id"] = code;
  return built;
}

BuiltImport fetch_challonge_import(Tournament base, const ImportSource& source, CancelSignal* cancel,
                                   const Logger& log) {
  const Json poll = poll_challonge(source.code, source.api_key, source.api_base, source.timeouts, cancel);
  // Both counts must reach two: one match with two participants is refused just like an empty
  // bracket.
  if (poll.at("matches").size() < 2 || poll.at("participants").size() < 2) {
    throw TournamentProviderFail("load", "challonge", source.code);
  }
  return built_challonge_import(std::move(base), poll, source.code, log);
}

BuiltImport fetch_faceit_import(Tournament base, const ImportSource& source, CancelSignal* cancel) {
  const FaceitPoll poll = poll_faceit(source.code, source.api_base, source.timeouts, cancel);
  // The load takes every match of the poll, so a poll without one would leave
  // nothing to play: refused before the tournament changes.
  if (poll.matches.empty()) throw TournamentProviderFail("load", "faceit", source.code);
  BuiltImport built;
  load_from_faceit(base, poll);
  built.tournament = std::move(base);
  built.remembered["use_faceit"] = true;
  built.remembered["faceit_id"] = source.code;
  built.remembered["tournament_provider"] = "faceit";
  return built;
}
