#pragma once

#include <cstddef>
#include <cstdint>

#include "app/persistence/tournament_setup.h"
#include "engine/errors.h"
#include "engine/json.h"
#include "engine/tournament.h"
#include "fuzz_folder.h"

// An importer's run from the service's poll result on: the input, when it is JSON,
// goes to `load` with a tournament set up in the run's folder; when `load` says
// the tournament is whole, it serves the views the window shows. The program's
// own errors are refusals; anything else is a finding.
template <typename Load>
int fuzz_poll_import(const std::uint8_t* data, std::size_t size, Load&& load) {
  static const FuzzFolder folder;
  const Json poll = Json::parse(input_text(data, size), nullptr, false);
  if (poll.is_discarded()) return 0;
  Tournament tournament;
  setup(tournament, folder.path());
  try {
    if (!load(tournament, poll)) return 0;
    tournament.get_standings();
    tournament.get_schedule_standings_json();
    tournament.get_current_match_data_json();
  } catch (const ZentrelError&) {
  }
  return 0;
}
