/*
 * Writes the label files of one match: its names, tricodes and scores, each as a list of lines and
 * as a single line, plus two images per team. One name buffer and one text buffer serve the whole
 * sequence, so each text is cleared, built and written before the next one starts.
 */
#include "stream/match_label_files.h"

#include <string>
#include <string_view>

#include "stream/label_folder.h"
#include "stream/label_text.h"
#include "stream/match_labels.h"

namespace {

// "match-{n}-" followed by `rest`.
const std::string& match_file(std::string& name, long long number, std::string_view rest) {
  // Overwrites the shared buffer and returns a reference to it, so a result holds only until the
  // next call. With number 3 and "teams.txt" it gives "match-3-teams.txt".
  name.assign("match-");
  append_number(name, number);
  name += '-';
  name += rest;
  return name;
}

void write_team_images(LabelFolder& folder, long long number, const MatchLabels& match, std::string& name) {
  std::string team_part;
  for (std::size_t k = 1; k <= match.teams.size(); ++k) {
    const Team& team = match.teams[k - 1];
    // File names count teams from 1 while the vector counts from 0: for match 3, teams[0] goes to
    // "match-3-team1-icon" and "match-3-team1-hero".
    team_part.assign("team");
    append_number(team_part, static_cast<long long>(k));
    folder.write_image(match_file(name, number, team_part + "-icon"), team.logo_small);
    folder.write_image(match_file(name, number, team_part + "-hero"), team.logo_big);
  }
}

}  // namespace

void write_match_files(LabelFolder& folder, long long number, const MatchLabels& match) {
  std::string name;
  std::string text;

  append_lines(text, match.names);
  folder.write_text(match_file(name, number, "teams.txt"), text);

  write_team_images(folder, number, match, name);

  text.clear();
  append_joined(text, match.names, " vs ", "\n");
  folder.write_text(match_file(name, number, "teams-horizontal.txt"), text);

  text.clear();
  append_lines(text, match.tricodes);
  folder.write_text(match_file(name, number, "tricodes.txt"), text);

  text.clear();
  append_joined(text, match.tricodes, " vs ", "\n");
  folder.write_text(match_file(name, number, "tricodes-horizontal.txt"), text);

  text.clear();
  append_lines(text, match.scores);
  folder.write_text(match_file(name, number, "scores.txt"), text);

  text.clear();
  // Scores of 2 and 1 become the single line "2 - 1".
  append_joined(text, match.scores, " - ", "\n");
  folder.write_text(match_file(name, number, "scores-horizontal.txt"), text);
}
