/*
 * Keeps the list of bracket services the program can import from, and the functions that do the
 * work for Challonge, FACEIT and start.gg. Each fetch polls its service, refuses a poll too small
 * to play, fills the `base` tournament it was handed and notes in `remembered` which configuration
 * keys to set. The follow functions return a BracketView instead and touch no tournament. The
 * factory functions join these functions with their texts and settings into records owned by
 * registry(), the one list that registrations change and forget_imports walks.
 */
#include "app/imports/import_providers.h"

#include <algorithm>
#include <utility>

#include "app/persistence/config.h"
#include "app/startup/folders.h"
#include "engine/errors.h"
#include "providers/challonge.h"
#include "providers/challonge_report.h"
#include "providers/faceit.h"
#include "providers/request_budget.h"
#include "providers/startgg.h"
#include "providers/startgg_api.h"
#include "providers/startgg_follow.h"
#include "providers/startgg_logos.h"
#include "providers/startgg_report.h"

namespace {

BuiltImport fetch_challonge(Tournament base, const ImportSource& source, CancelSignal* cancel, const Logger& log) {
  const Json poll = poll_challonge(source.code, source.api_key, source.api_base, source.timeouts, cancel);
  // Two matches and two participants are the least accepted, so a poll with a single match is
  // refused as well. The check comes before `base` is handed on.
  if (poll.at("matches").size() < 2 || poll.at("participants").size() < 2) {
    throw TournamentProviderFail("load", "challonge", source.code);
  }
  return built_challonge_import(std::move(base), poll, source.code, log);
}

BuiltImport fetch_faceit(Tournament base, const ImportSource& source, CancelSignal* cancel, const Logger&) {
  const FaceitPoll poll = poll_faceit(source.code, source.api_base, source.timeouts, cancel);
  // The load takes every match of the poll, so a poll without one would leave
  // nothing to play: refused before the tournament changes.
  if (poll.matches.empty()) throw TournamentProviderFail("load", "faceit", source.code);
  BuiltImport built;
  // Fills `base` in place, so it must run before `base` is moved into the result.
  load_from_faceit(base, poll);
  built.tournament = std::move(base);
  built.remembered["use_faceit"] = true;
  built.remembered["faceit_id"] = source.code;
  built.remembered["tournament_provider"] = "faceit";
  return built;
}

// Applies no minimum size, unlike fetch_challonge: a poll too small to import is still passed on
// to be turned into a view.
BracketView follow_challonge(const ImportSource& source, CancelSignal* cancel) {
  return challonge_bracket_view(poll_challonge(source.code, source.api_key, source.api_base, source.timeouts, cancel));
}

BracketView follow_faceit(const ImportSource& source, CancelSignal* cancel) {
  return faceit_bracket_view(poll_faceit(source.code, source.api_base, source.timeouts, cancel));
}

// The event named, the tournament's only event, or a choice for the operator.
std::string startgg_event_slug(StartggApi& api, const ImportSource& source) {
  // A code that names its event is settled here, without asking the service for the tournament's
  // events.
  const StartggSlug slug = startgg_slug(source.code);
  if (!slug.event.empty()) return slug.event;
  const std::vector<StartggEvent> events = startgg_events(api, slug.tournament);
  if (events.empty()) throw TournamentProviderFail("load", STARTGG, slug.tournament);
  if (events.size() == 1) return events.front().slug;
  // Each option carries the event's slug as its code. When the import is started again with it,
  // that slug arrives here as source.code.
  std::vector<ImportChoiceNeeded::Option> options;
  for (const StartggEvent& event : events) options.push_back({event.name, event.slug});
  throw ImportChoiceNeeded("start.gg Event", "The tournament " + slug.tournament + " has " +
                                                 std::to_string(events.size()) + " events. Which one?",
                           std::move(options));
}

BuiltImport fetch_startgg(Tournament base, const ImportSource& source, CancelSignal* cancel, const Logger& log) {
  // Import, follow and report each pass startgg_request_budget(), so a new start.gg call should do
  // the same.
  StartggApi api(source.api_base, source.api_key, source.code, source.timeouts, cancel, startgg_request_budget());
  const std::string event = startgg_event_slug(api, source);
  const Json poll = poll_startgg(api, event);
  // One set is enough here, where Challonge needs two matches, but fewer than two entrants are
  // refused.
  if (poll.at("sets").empty() || poll.at("entrants").size() < 2) throw TournamentProviderFail("load", STARTGG, event);
  // The load and the logos both work on `base` in place. A RecordFormatError from either becomes a
  // "parse" failure with its text; other exceptions pass through unchanged. In both cases the
  // partly filled `base` is dropped, as nothing has been moved into a result yet.
  try {
    load_from_startgg(base, poll, log);
    add_startgg_logos(base, poll.at("entrants"), join_path(base.base_dir, "logos/startgg"), source.timeouts, cancel,
                      log);
  } catch (const RecordFormatError& error) {
    throw TournamentProviderFail("parse", STARTGG, event, error.what());
  }
  BuiltImport built;
  built.tournament = std::move(base);
  built.remembered["use_startgg"] = true;
  // Remembers the event that was settled on, which differs from source.code when the operator's
  // code named only the tournament.
  built.remembered["startgg_event"] = event;
  return built;
}

// One follow for the process: what a poll kept saves the next one requests.
BracketView follow_startgg(const ImportSource& source, CancelSignal* cancel) {
  static StartggFollow follow;
  StartggApi api(source.api_base, source.api_key, source.code, source.timeouts, cancel, startgg_request_budget());
  // The event is worked out anew on each call, so a code naming only a tournament has its events
  // looked up every time, and several events raise ImportChoiceNeeded here too.
  return follow.poll(api, startgg_event_slug(api, source));
}

ReportReply report_challonge(const ImportSource& source, const ResultReport& report, CancelSignal* cancel) {
  return report_to_challonge(source.code, source.api_key, source.api_base, source.timeouts, cancel, report);
}

ReportReply report_startgg(const ImportSource& source, const ResultReport& report, CancelSignal* cancel) {
  // source.code is not passed on, unlike in report_challonge.
  return report_to_startgg(source.api_base, source.api_key, source.timeouts, cancel, startgg_request_budget(), report);
}

ImportProvider challonge() {
  // Designated initialisers must keep the order in which ImportProvider declares its fields. The
  // nested braces go by position: the last `false` of `api` means an empty environment variable is
  // ignored, while the `true` in `fallback` lets an empty variable clear the fallback key. The
  // `true` in `remembered` has both keys reset even in a configuration that lacks them.
  return {.id = "challonge",
          .name = "Challonge",
          .menu_text = "Open from &Challonge…",
          .code_title = "Challonge Tournament ID",
          .code_prompt = "Paste challonge.com tournament code",
          .busy_message = "Importing the tournament from Challonge…",
          .api = {"challonge_api", "ZENTREL_CHALLONGE_API", "https://api.challonge.com", false},
          .key = ProviderKeySetting{.config_key = "challonge_api_key",
                                    .location_key = "challonge_api_key_location",
                                    .default_key_file = "creds/challonge-api-key",
                                    .label = "Challonge API key",
                                    .short_name = "Challonge key",
                                    .noun = "key",
                                    .fallback = {"challonge_fallback_key", "ZENTREL_CHALLONGE_FALLBACK_KEY", "", true},
                                    .fallback_help =
                                        "Challonge key used when neither config.cfg nor the key file has one.",
                                    .where_to_make = ""},
          .notice_after = "CHALLONGE_WARNING",
          .remembered = {{"use_challonge", false, true}, {"challonge_id", false, true}},
          .fetch = fetch_challonge,
          .follow = follow_challonge,
          .report = report_challonge};
}

ImportProvider faceit() {
  // With no key, service_source leaves api_key empty and missing_key finds nothing to complain of.
  // As `follow` is set, run_import still records where the tournament came from.
  return {.id = "faceit",
          .name = "FACEIT",
          .menu_text = "Open from &FACEIT…",
          .code_title = "FACEIT Tournament ID",
          .code_prompt = "Paste faceit.com tournament code",
          .busy_message = "Importing the championship from FACEIT…",
          .api = {"faceit_api", "ZENTREL_FACEIT_API", "https://api.faceit.com", false},
          .key = std::nullopt,
          .notice_after = "",
          // Open leaves the keys a FACEIT import sets as they were: nothing reads them.
          .remembered = {},
          .fetch = fetch_faceit,
          .follow = follow_faceit,
          .report = {}};  // its API takes no results
}

ImportProvider startgg() {
  // The remembered keys leave out the third value, so forget_imports resets them only where the
  // configuration already has them.
  return {.id = "startgg",
          .name = STARTGG,
          .menu_text = "Open from &start.gg…",
          .code_title = "start.gg Tournament",
          .code_prompt = "Paste a start.gg tournament address or slug (tournament/<tournament>/event/<event>)",
          .busy_message = "Importing the event from start.gg…",
          .api = {"startgg_api", "ZENTREL_STARTGG_API", "https://api.start.gg", false},
          .key = ProviderKeySetting{.config_key = "startgg_token",
                                    .location_key = "startgg_token_location",
                                    .default_key_file = "creds/startgg-token",
                                    .label = "start.gg token",
                                    .short_name = "start.gg token",
                                    .noun = "token",
                                    .fallback = {"startgg_fallback_token", "ZENTREL_STARTGG_FALLBACK_TOKEN", "", true},
                                    .fallback_help =
                                        "start.gg token used when neither config.cfg nor the token file has one.",
                                    .where_to_make = "Make a token at " + STARTGG_TOKEN_PAGE +
                                                     " (Developer Settings, \"Create new token\"); it lasts a year."},
          .notice_after = "",
          .remembered = {{"use_startgg", false}, {"startgg_event", false}},
          .fetch = fetch_startgg,
          .follow = follow_startgg,
          .report = report_startgg};
}

std::vector<ImportProvider>& registry() {
  // Built on first use, so a registration made during static initialisation finds it ready. Such a
  // registration finishes its construction after this list does and is therefore destroyed before
  // it, which keeps the list valid for its destructor.
  static std::vector<ImportProvider> providers = {challonge(), faceit(), startgg()};
  return providers;
}

}  // namespace

const std::vector<ImportProvider>& import_providers() { return registry(); }

void forget_imports(Config& config) {
  for (const ImportProvider& provider : import_providers()) {
    for (const RememberedKey& key : provider.remembered) {
      // For example, a configuration with none of these keys gets use_challonge and challonge_id
      // set to false, but no use_startgg.
      if (key.cleared_when_absent || config.provider_value(key.name)) config.set_provider_value(key.name, key.cleared);
    }
  }
}

// The id is copied in the initialiser list, before the body moves `provider` away.
ImportProviderRegistration::ImportProviderRegistration(ImportProvider provider) : id_(provider.id) {
  // May reallocate the vector, so references and iterators into import_providers() must not be
  // held across a registration.
  registry().push_back(std::move(provider));
}

ImportProviderRegistration::~ImportProviderRegistration() {
  std::vector<ImportProvider>& providers = registry();
  // Removes every entry with this id, not just the one added, so a registration needs an id that
  // no other provider in the list has.
  providers.erase(std::remove_if(providers.begin(), providers.end(),
                                 [this](const ImportProvider& provider) { return provider.id == id_; }),
                  providers.end());
}
