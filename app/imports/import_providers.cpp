#include "app/imports/import_providers.h"

#include <algorithm>
#include <utility>

#include "app/imports/provider_key.h"
#include "app/persistence/config.h"
#include "engine/errors.h"
#include "providers/challonge.h"
#include "providers/faceit.h"

namespace {

BuiltImport fetch_challonge(Tournament base, const ImportSource& source, CancelSignal* cancel, const Logger& log) {
  const Json poll = poll_challonge(source.code, source.api_key, source.api_base, source.timeouts, cancel);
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
  load_from_faceit(base, poll);
  built.tournament = std::move(base);
  built.remembered["use_faceit"] = true;
  built.remembered["faceit_id"] = source.code;
  built.remembered["tournament_provider"] = "faceit";
  return built;
}

BracketView follow_challonge(const ImportSource& source, CancelSignal* cancel) {
  return challonge_bracket_view(poll_challonge(source.code, source.api_key, source.api_base, source.timeouts, cancel));
}

BracketView follow_faceit(const ImportSource& source, CancelSignal* cancel) {
  return faceit_bracket_view(poll_faceit(source.code, source.api_base, source.timeouts, cancel));
}

ImportProvider challonge() {
  return {.id = "challonge",
          .name = "Challonge",
          .menu_text = "Open from &Challonge…",
          .code_title = "Challonge Tournament ID",
          .code_site = "challonge.com",
          .busy_message = "Importing the tournament from Challonge…",
          .api = {"challonge_api", "ZENTREL_CHALLONGE_API", "https://api.challonge.com", false},
          .key = ProviderKeySetting{"challonge_api_key", "Challonge API key",
                                    {"challonge_fallback_key", "ZENTREL_CHALLONGE_FALLBACK_KEY", "", true},
                                    "Challonge key used when neither config.cfg nor the key file has one.",
                                    challonge_key_places,
                                    [](Config& config, const std::string& fallback) {
                                      return settle_provider_key(config, fallback).warnings;
                                    }},
          .notice_after = "CHALLONGE_WARNING",
          .remembered = {{"use_challonge", false, true}, {"challonge_id", false, true}},
          .fetch = fetch_challonge,
          .follow = follow_challonge};
}

ImportProvider faceit() {
  return {.id = "faceit",
          .name = "FACEIT",
          .menu_text = "Open from &FACEIT…",
          .code_title = "FACEIT Tournament ID",
          .code_site = "faceit.com",
          .busy_message = "Importing the championship from FACEIT…",
          .api = {"faceit_api", "ZENTREL_FACEIT_API", "https://api.faceit.com", false},
          .key = std::nullopt,
          .notice_after = "",
          // Open leaves the keys a FACEIT import sets as they were: nothing reads them.
          .remembered = {},
          .fetch = fetch_faceit,
          .follow = follow_faceit};
}

std::vector<ImportProvider>& registry() {
  static std::vector<ImportProvider> providers = {challonge(), faceit()};
  return providers;
}

}  // namespace

const std::vector<ImportProvider>& import_providers() { return registry(); }

void forget_imports(Config& config) {
  for (const ImportProvider& provider : import_providers()) {
    for (const RememberedKey& key : provider.remembered) {
      if (key.cleared_when_absent || config.provider_value(key.name)) config.set_provider_value(key.name, key.cleared);
    }
  }
}

ImportProviderRegistration::ImportProviderRegistration(ImportProvider provider) : id_(provider.id) {
  registry().push_back(std::move(provider));
}

ImportProviderRegistration::~ImportProviderRegistration() {
  std::vector<ImportProvider>& providers = registry();
  providers.erase(std::remove_if(providers.begin(), providers.end(),
                                 [this](const ImportProvider& provider) { return provider.id == id_; }),
                  providers.end());
}
