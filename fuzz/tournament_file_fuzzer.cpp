// A tournament file as Open and start-up read it. Any content is either loaded
// or refused with a TournamentFileError naming the file; a loaded tournament then
// serves the views the window and the web controller show, and takes a game and
// its undo. Any other exception, a crash or undefined behaviour is a finding.
#include <cstddef>
#include <cstdint>

#include "app/startup/app_errors.h"
#include "app/persistence/tournament_file.h"
#include "app/persistence/tournament_setup.h"
#include "engine/errors.h"
#include "engine/tournament.h"
#include "fuzz_folder.h"

namespace {

// The load takes a file whose matches name teams it lacks; the store's
// operations then refuse with the engine's own errors, which are answers, not
// findings.
template <typename Operation>
void try_engine(Operation operation) {
  try {
    operation();
  } catch (const ZentrelError&) {
  }
}

void use_loaded(Tournament& tournament) {
  try_engine([&] { tournament.get_standings(); });
  try_engine([&] { tournament.get_schedule_standings_json(); });
  try_engine([&] { tournament.get_current_match_data_json(); });
  try_engine([&] {
    tournament.game_complete(0);
    tournament.undo();
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const FuzzFolder folder;
  const std::string path = folder.file("tournament.json");
  write_input(path, data, size);
  Tournament tournament;
  setup(tournament, folder.path());
  try {
    load_from(tournament, path);
  } catch (const TournamentFileError&) {
    return 0;
  }
  use_loaded(tournament);
  return 0;
}
