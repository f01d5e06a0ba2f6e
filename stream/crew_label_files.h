#pragma once

#include <vector>

class LabelFolder;
struct Crew;
struct MatchLabels;

// The crew's files: casters.txt and caster-N-name/-handle/-pronouns.txt for the
// first four slots, break-title.txt, break-message.txt, up-next-N-teams.txt for
// the next three matches to play, and countdown.txt at `now_ms`. A value that is
// not set writes an empty file, so a source that reads it shows nothing and
// still finds its file. `schedule` is every match of the schedule in order.
void write_crew_files(LabelFolder& folder, const Crew& crew, const std::vector<MatchLabels>& schedule,
                      long long current_match, long long now_ms);
// countdown.txt alone: what the countdown's ticks rewrite.
void write_countdown_file(LabelFolder& folder, const Crew& crew, long long now_ms);
