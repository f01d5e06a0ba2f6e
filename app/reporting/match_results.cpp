/*
 * Derives from the tournament's matches and game history the reports a bracket service should
 * hold, and the short texts that describe them. Reports name teams by id, so match_name() looks
 * the names up while report_score() compares ids.
 */
#include "app/reporting/match_results.h"

#include <unordered_map>
#include <vector>

Outbox::Results match_results(const TournamentFields& tournament) {
  std::unordered_map<std::string, std::vector<int>> sides;  // each match's games, as the side that won
  for (const Game& game : tournament.game_history) sides[game.match].push_back(game.winner);
  Outbox::Results results;
  for (const auto& [id, match] : tournament.matches) {
    // A winner other than 0 or 1 is a tie or not decided. Past this check the winner is a valid
    // index into the two teams.
    if (!match.finished || (match.winner != 0 && match.winner != 1) || match.teams.size() != 2) continue;
    if (match.teams[0] == PLACEHOLDER_ID || match.teams[1] == PLACEHOLDER_ID) continue;
    ResultReport report;
    report.match_id = id;
    report.teams = {match.teams[0], match.teams[1]};
    report.winner = match.teams[static_cast<std::size_t>(match.winner)];
    // Games recorded after the match was over count for nothing (its best-of was lowered).
    const std::size_t counted = static_cast<std::size_t>(match.scores[0]) + static_cast<std::size_t>(match.scores[1]);
    // With scores 2-1 three games count: sides 0, 1, 0, 1 give the first three winners and the
    // fourth is left out. A game without a winning side is skipped and does not use up the count.
    for (const int side : sides[id]) {
      if (report.game_winners.size() == counted) break;
      if (side == 0 || side == 1) report.game_winners.push_back(match.teams[static_cast<std::size_t>(side)]);
    }
    results.emplace(id, std::move(report));
  }
  return results;
}

std::string match_name(const TournamentFields& tournament, const std::string& match_id) {
  const Match* match = tournament.matches.find(match_id);
  // An unknown match falls back to its id, and below an unknown team to its own id, so there is
  // still something to show.
  if (match == nullptr || match->teams.size() != 2) return match_id;
  const auto name = [&](const std::string& team_id) {
    const Team* team = tournament.teams.find(team_id);
    return team == nullptr ? team_id : team->name;
  };
  return name(match->teams[0]) + " vs " + name(match->teams[1]);
}

std::string report_score(const ResultReport& report) {
  int first = 0;
  int second = 0;
  for (const std::string& winner : report.game_winners) {
    if (winner == report.teams[0]) ++first;
    if (winner == report.teams[1]) ++second;
  }
  return std::to_string(first) + "-" + std::to_string(second);
}
