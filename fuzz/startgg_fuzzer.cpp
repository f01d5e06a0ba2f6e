// The start.gg import from the replies on: the input is the poll result
// ({"event": {...}, "entrants": [...], "sets": [...]}, each list the nodes as the
// service sends them). The import either loads it or refuses it with one of the
// program's errors; the loaded tournament then serves the views the window
// shows. Any other exception, a crash or undefined behaviour is a finding.
#include <cstddef>
#include <cstdint>

#include "app/persistence/tournament_setup.h"
#include "engine/errors.h"
#include "engine/json.h"
#include "engine/tournament.h"
#include "fuzz_folder.h"
#include "providers/startgg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const FuzzFolder folder;
  const Json poll = Json::parse(input_text(data, size), nullptr, false);
  if (poll.is_discarded()) return 0;
  Tournament tournament;
  setup(tournament, folder.path());
  try {
    load_from_startgg(tournament, poll, Logger());
    tournament.get_standings();
    tournament.get_schedule_standings_json();
    tournament.get_current_match_data_json();
  } catch (const ZentrelError&) {
  }
  return 0;
}
