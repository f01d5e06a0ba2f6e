// The Challonge import from the replies on: the input is the poll result
// ({"matches": [...], "participants": [...]}, each list as the service sends it).
// The import either loads it or refuses it with one of the program's errors; the
// loaded tournament then serves the views the window shows, and follows the same
// reply as a later poll of the service. Any other exception,
// a crash or undefined behaviour is a finding.
#include <cstddef>
#include <cstdint>

#include "engine/errors.h"
#include "engine/json.h"
#include "app/imports/bracket_merge.h"
#include "app/persistence/tournament_setup.h"
#include "engine/tournament.h"
#include "fuzz_folder.h"
#include "providers/challonge.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const FuzzFolder folder;
  const Json poll = Json::parse(input_text(data, size), nullptr, false);
  if (poll.is_discarded()) return 0;
  Tournament tournament;
  setup(tournament, folder.path());
  try {
    if (!load_from_challonge(tournament, poll, Logger()).complete) return 0;
    tournament.get_standings();
    tournament.get_schedule_standings_json();
    tournament.get_current_match_data_json();
    merge_bracket(tournament, challonge_bracket_view(poll), "Challonge");
    tournament.get_schedule_standings_json();
  } catch (const ZentrelError&) {
  }
  return 0;
}
