#pragma once

#include <vector>

class LabelFolder;
struct MatchLabels;

// The "current" and "last" label files: the match in play (or the final one when
// every match is done) and the one before it, in match order and by on-screen
// side. With `swap` the blue side shows the match's second team.
void write_current_match_files(LabelFolder& folder, const std::vector<MatchLabels>& schedule,
                               long long current_match, bool swap);
