#pragma once

#include "engine/json.h"

#include <string>

class Tournament;

// Turns the parsed content of a tournament file into the content of a
// Tournament. Every problem is a TournamentFileError that names the file and the
// key, entry and field at fault. Besides the records themselves it refuses a file
// whose parts disagree: a schedule that is not exactly the stored matches, a
// current match outside the schedule, games of matches that are not there.
class TournamentFileReader {
 public:
  TournamentFileReader(std::string filename, const Json& file);

  // `fresh` is a cleared store (teams, matches, schedule and history empty) that
  // keeps the folders, points rule and placeholder records of the tournament.
  void read_into(Tournament& fresh) const;

 private:
  void read_teams(Tournament& fresh) const;
  void read_placeholder(Tournament& fresh) const;
  void read_matches(Tournament& fresh) const;
  void read_schedule(Tournament& fresh) const;
  void read_game_history(Tournament& fresh) const;
  void read_numbers(Tournament& fresh) const;
  void read_points(Tournament& fresh) const;
  void read_picks(Tournament& fresh) const;
  void read_crew(Tournament& fresh) const;
  void read_bracket_source(Tournament& fresh) const;
  void check_schedule(const Tournament& fresh) const;
  void check_current_match(const Tournament& fresh) const;
  void check_game_history(const Tournament& fresh) const;
  void check_veto_format(const std::string& where, const std::string& format) const;

  // The value under `key`; nullptr when it is absent or null.
  const Json* find(const char* key) const;
  // Like find, but an empty array or object counts as absent too.
  const Json* find_not_empty(const char* key) const;
  const Json* find_list(const char* key) const;
  long long whole_number(const std::string& where, const Json& value, long long minimum, long long maximum) const;

  [[noreturn]] void fail(const std::string& problem, const std::string& kind = "TournamentFileError") const;
  // Runs `build` for one entry of a list, naming the entry when it fails.
  template <typename Build>
  auto entry(const char* key, std::size_t index, const Json& object, Build build) const;

  std::string filename_;
  const Json& file_;
};
