#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QObject>

#include "app/commands/change_pipeline.h"
#include "app/commands/command_queue.h"
#include "app/commands/control_state.h"
#include "app/commands/tournament_service.h"
#include "app/imports/import_provider.h"
#include "app/persistence/config.h"
#include "engine/tournament.h"
#include "support/fake_service.h"

// A small bracket as each service tells it, served by a fake of that service
// on loopback from the replies its public API documents: four teams ("101" to
// "104": Alpha, Bravo, Charlie, Delta; a fifth, "105" Echo, when asked for) and
// matches named by id.
struct FakeBracketMatch {
  std::string id;
  int team1 = -1;  // index into the four teams; -1: not known yet
  int team2 = -1;
  bool complete = false;
  int score1 = 0;  // when complete; the side with more games won
  int score2 = 0;
};
using FakeBracket = std::vector<FakeBracketMatch>;

inline const std::string BRACKET_CODE = "spring-cup";

enum class FakeProvider { challonge, faceit, startgg };

// The service's name in texts, and its provider description as registered.
std::string service_name(FakeProvider provider);
const ImportProvider& provider_of(FakeProvider provider);

// Serves `bracket` from `service` as `provider` would (again after a change;
// `service` may already run), with the first `teams` teams. `failing`: every
// request gets status 500.
void serve_bracket(FakeService& service, FakeProvider provider, const FakeBracket& bracket, bool failing = false,
                   int teams = 4);

// The sets queries the fake start.gg serving on `service` has answered: one a poll.
std::size_t startgg_sets_queries(FakeService& service);

// Where the provider fetches from: the fake, with a key for a provider that needs one.
ImportSource bracket_source(const FakeService& service, FakeProvider provider);

// The store's side as far as following needs it: no labels, no recovery copy.
struct FollowedStore {
  Tournament tournament;
  ControlState control;
  Config config = config_from_json("", Json{{"challonge_api_key", "test-key"}, {"startgg_token", "test-key"}});
  ChangePipeline pipeline{tournament, control, config, nullptr, nullptr};
  Logger log;
  TournamentService service{tournament, control, config, pipeline, log};
  QObject store_context;
  CommandQueue commands{store_context, service, control, log};

  // Imports `provider`'s bracket from `fake` as the import panel does.
  void import(FakeProvider provider, const FakeService& fake);
};
