#pragma once

#include <string>
#include <vector>

#include "engine/team.h"

class Tournament;

// A copy of `tournament` emptied for an import: its settings kept, no teams,
// matches, results or tricode mapping.
Tournament emptied_for_import(const Tournament& tournament);

// A tricode made from `name`, unlike every code in `given`, which it joins.
std::string take_tricode(const std::string& name, std::vector<std::string>& given);

// Adds an imported team that has its tricode, and maps the tricode to the team.
void add_imported_team(Tournament& tournament, const Team& team);

// Adds an imported team whose tricode is made from `tricode_name`, unlike every
// code in `given` (the new one joins it), and maps the tricode to the team.
void add_imported_team(Tournament& tournament, Team team, const std::string& tricode_name,
                       std::vector<std::string>& given);
