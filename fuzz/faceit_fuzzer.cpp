// The FACEIT import from the replies on: the input is
// {"subscriptions": reply, "brackets": [reply, ...]}, each reply as the service
// sends it. The import either loads it or refuses it with one of the program's
// errors; the loaded tournament then serves the views the window shows and
// follows the same replies as a later poll of the service. Any
// other exception, a crash or undefined behaviour is a finding.
#include <cstddef>
#include <cstdint>

#include "app/imports/bracket_merge.h"
#include "engine/errors.h"
#include "engine/json.h"
#include "engine/tournament.h"
#include "fuzz_folder.h"
#include "providers/faceit.h"
#include "providers/faceit_poll_builder.h"

namespace {

const Json& member(const Json& object, const char* name) {
  static const Json absent;
  const auto found = object.find(name);
  return found == object.end() ? absent : *found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Json replies = Json::parse(input_text(data, size), nullptr, false);
  if (replies.is_discarded() || !replies.is_object()) return 0;
  Tournament tournament;
  try {
    FaceitPollBuilder builder;
    builder.add_subscriptions(member(replies, "subscriptions"));
    const Json& brackets = member(replies, "brackets");
    if (brackets.is_array()) {
      for (const Json& bracket : brackets) builder.add_bracket(bracket);
    }
    const FaceitPoll poll = builder.result();
    load_from_faceit(tournament, poll);
    tournament.get_standings();
    tournament.get_schedule_standings_json();
    tournament.get_current_match_data_json();
    merge_bracket(tournament, faceit_bracket_view(poll), "FACEIT");
    tournament.get_schedule_standings_json();
  } catch (const ZentrelError&) {
  }
  return 0;
}
