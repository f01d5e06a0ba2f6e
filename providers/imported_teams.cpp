/*
 * Prepares a tournament for an import and gives imported teams their tricodes, keeping the tricode
 * mapping in step with the teams added.
 */
#include "providers/imported_teams.h"

#include "engine/tournament.h"
#include "providers/tricode.h"

Tournament emptied_for_import(const Tournament& tournament) {
  // Works on a snapshot, so the caller's tournament keeps its contents.
  Tournament fresh = tournament.snapshot();
  fresh.mapping.clear();
  fresh.clear_everything();
  return fresh;
}

std::string take_tricode(const std::string& name, std::vector<std::string>& given) {
  std::string tricode = shortened_tricode(determine_tricode(name, given), 3);
  // The shortened code is the one recorded, so later calls compare against what the team really
  // carries.
  given.push_back(tricode);
  return tricode;
}

void add_imported_team(Tournament& tournament, const Team& team) {
  tournament.mapping.set(team.tricode, team.id);
  tournament.add_team(team);
}

void add_imported_team(Tournament& tournament, Team team, const std::string& tricode_name,
                       std::vector<std::string>& given) {
  team.tricode = take_tricode(tricode_name, given);
  add_imported_team(tournament, team);
}
