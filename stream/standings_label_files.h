#pragma once

class LabelFolder;
class Tournament;

// The standings files, best first; nothing when the standings are empty.
void write_standings_files(LabelFolder& folder, const Tournament& tournament);
