/*
 * Takes one snapshot of the standings and writes five text files from it. The names, tricodes and
 * points files each have one line per team in the same order, so line n belongs to the same team
 * in all three. One string buffer serves the four multi-line files and is cleared between them.
 */
#include "stream/standings_label_files.h"

#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/tournament.h"
#include "stream/label_folder.h"
#include "stream/label_pass_error.h"
#include "stream/label_text.h"

namespace {

struct StandingLabel {
  // The team is held by value, so writing the files needs no further lookup in the tournament.
  Team team;
  int points;
};

// Lookup failures are reported against the first standings file, which the pass
// was about to write.
std::vector<StandingLabel> standing_labels(LabelFolder& folder, const Tournament& tournament) {
  std::vector<StandingLabel> labels;
  try {
    for (const auto& [team_id, points] : tournament.get_standings()) {
      labels.push_back({tournament.get_team(team_id), points});
    }
  } catch (const ZentrelError& error) {
    throw LabelPassError(folder.path_of("standings-complete.txt"), error.message());
  }
  return labels;
}

}  // namespace

void write_standings_files(LabelFolder& folder, const Tournament& tournament) {
  const std::vector<StandingLabel> standings = standing_labels(folder, tournament);
  // Files from an earlier pass stay as they are. The call to front() at the end also relies on
  // this return.
  if (standings.empty()) return;

  std::string text;
  for (const StandingLabel& entry : standings) {
    text += entry.team.get_name();
    text += ": ";
    append_number(text, entry.points);
    text += '\n';
  }
  folder.write_text("standings-complete.txt", text);

  text.clear();
  for (const StandingLabel& entry : standings) text.append(entry.team.get_name()).append("\n");
  folder.write_text("standings-teams-names.txt", text);

  text.clear();
  for (const StandingLabel& entry : standings) text.append(entry.team.get_tricode()).append("\n");
  folder.write_text("standings-teams-tricodes.txt", text);

  text.clear();
  for (const StandingLabel& entry : standings) {
    append_number(text, entry.points);
    text += '\n';
  }
  folder.write_text("standings-teams-points.txt", text);

  // Unlike the other files, this one gets no line break of its own.
  folder.write_text("standings-teams-leader.txt", standings.front().team.get_name());
}
