// The start.gg import from the replies on: the input is the poll result
// ({"event": {...}, "entrants": [...], "sets": [...]}, each list the nodes as the
// service sends them). The import either loads it or refuses it with one of the
// program's errors; the loaded tournament then serves the views the window
// shows, and follows the same reply as a later poll of the service. Any other
// exception, a crash or undefined behaviour is a finding.
#include <cstddef>
#include <cstdint>

#include "app/imports/bracket_merge.h"
#include "poll_import.h"
#include "providers/startgg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz_poll_import(data, size, [](Tournament& tournament, const Json& poll) {
    load_from_startgg(tournament, poll, Logger());
    // A later poll of the same reply, as following merges it.
    merge_bracket(tournament, startgg_bracket_view(poll), "start.gg");
    return true;
  });
}
