#pragma once

#include <string>

class Tournament;
struct TournamentFields;

// Writes the tournament file (".json" added where missing) through a temporary
// file and an atomic rename; with `savestate` the results go in too. Returns the
// name written. Takes the store lock only to build the text.
std::string save_to(const Tournament& tournament, const std::string& filename = "tournament-config.json",
                    bool savestate = false);
// The text save_to writes, from fields the caller holds (a copy, or the store under its lock).
std::string tournament_file_text(const TournamentFields& fields, bool savestate);
// Replaces the tournament whole from a file, or changes nothing when the file
// cannot be read (TournamentFileError).
void load_from(Tournament& tournament, const std::string& filename = "tournament-config.json");
