#include "app/persistence/tournament_file.h"

#include "app/startup/app_errors.h"
#include "base/file_io.h"
#include "base/json_syntax.h"
#include "app/persistence/tournament_file_reader.h"
#include "app/persistence/tournament_text.h"
#include "engine/tournament.h"

namespace {

bool ends_with(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

Json read_file_json(const std::string& filename) {
  try {
    return parse_json_text(read_whole_file(filename));
  } catch (const FileReadError& error) {
    throw TournamentFileError(filename, error.reason);
  } catch (const JsonSyntaxError& error) {
    throw TournamentFileError(filename, std::string("it is not valid JSON: ") + error.what());
  }
}

}  // namespace

std::string tournament_file_text(const TournamentFields& fields, bool savestate) {
  return TournamentText().text_of(fields, savestate);
}

std::string save_to(const Tournament& tournament, const std::string& filename, bool savestate) {
  const std::string name = ends_with(filename, ".json") ? filename : filename + ".json";
  std::string text;
  {
    auto guard = tournament.lock();
    text = tournament_file_text(tournament, savestate);
  }
  write_file_atomically(name, text);
  return name;
}

void load_from(Tournament& tournament, const std::string& filename) {
  const Json file = read_file_json(filename);
  // Built apart and put in place whole, so a failed load changes nothing.
  Tournament fresh = tournament.snapshot();
  fresh.clear_everything();
  fresh.mapping.clear();
  TournamentFileReader(filename, file).read_into(fresh);
  tournament = fresh;
}
