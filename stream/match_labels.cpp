/*
 * Builds the label view of one schedule position: the match is looked up first, then its teams,
 * and one loop fills names and tricodes, so an index means the same team in all three lists.
 */
#include "stream/match_labels.h"

#include "engine/tournament.h"
#include "stream/label_text.h"

MatchLabels MatchLabels::at_position(const Tournament& tournament, long long position) {
  const Match match = tournament.get_match_from_scheduleid(position);
  MatchLabels labels;
  labels.match_id = match.id;
  labels.best_of = match.best_of;
  labels.finished = match.finished;
  labels.teams = tournament.get_teams_from_ids(match.get_team_ids());
  labels.names.reserve(labels.teams.size());
  labels.tricodes.reserve(labels.teams.size());
  for (const Team& team : labels.teams) {
    labels.names.push_back(team.get_name());
    labels.tricodes.push_back(team.get_tricode());
  }
  for (std::size_t side = 0; side < labels.scores.size(); ++side) append_number(labels.scores[side], match.scores[side]);
  return labels;
}
