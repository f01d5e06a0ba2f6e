#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/game.h"
#include "engine/match.h"
#include "engine/team.h"
#include "engine/tournament.h"

// Small builders shared by the engine tests: a handful of named teams and
// matches is all most faults need to show.

inline Team make_team(const std::string& id, const std::string& name, const std::string& tricode = "",
                      int points = 0) {
  Team team;
  team.id = id;
  team.name = name;
  team.tricode = tricode;
  team.points = points;
  return team;
}

inline Match make_match(const std::string& id, const std::string& side0, const std::string& side1, int best_of) {
  Match match(id);
  match.teams = {side0, side1};
  match.best_of = best_of;
  return match;
}

// A game tagged through its `scores`, which no operation ever changes, so a test
// can tell two games of the same match and winner apart after a history rewrite.
inline Game tagged_game(const std::string& match_id, int winner, int tag) {
  Game game;
  game.match = match_id;
  game.winner = winner;
  game.scores = {tag, 0};
  return game;
}

inline std::vector<int> history_tags(const Tournament& tournament) {
  std::vector<int> tags;
  for (const Game& game : tournament.game_history) tags.push_back(game.scores[0]);
  return tags;
}

inline std::vector<std::string> history_match_ids(const Tournament& tournament) {
  std::vector<std::string> ids;
  for (const Game& game : tournament.game_history) ids.push_back(game.match);
  return ids;
}

// Teams "A".."D" (names Alpha..Delta) and the given matches, scheduled in order.
inline void add_teams_and_matches(Tournament& tournament, const std::vector<Match>& matches) {
  tournament.add_team(make_team("A", "Alpha", "ALP"));
  tournament.add_team(make_team("B", "Bravo", "BRA"));
  tournament.add_team(make_team("C", "Charlie", "CHA"));
  tournament.add_team(make_team("D", "Delta", "DEL"));
  for (const Match& match : matches) tournament.add_match(match);
}

inline void play(Tournament& tournament, std::initializer_list<int> sides) {
  for (int side : sides) tournament.game_complete(side);
}

// One readable line per match state, so a table of expectations reads like the
// scoreboard: "2-1 finished w0", "1-0 in progress w2", "0-0 not started w2".
inline std::string describe(const Match& match) {
  std::string text = std::to_string(match.scores[0]) + "-" + std::to_string(match.scores[1]) + " ";
  if (match.finished && match.in_progress) return text + "finished AND in progress";
  if (match.finished) return text + "finished w" + std::to_string(match.winner);
  if (match.in_progress) return text + "in progress w" + std::to_string(match.winner);
  return text + "not started w" + std::to_string(match.winner);
}

inline std::string describe(const Tournament& tournament, const std::string& match_id) {
  return describe(tournament.matches.at(match_id));
}

// The store's own invariant: every match before current_match is finished, none
// from it on is.
inline long long first_unfinished_position(const Tournament& tournament) {
  for (std::size_t i = 0; i < tournament.schedule.size(); ++i) {
    if (!tournament.matches.at(tournament.schedule[i]).finished) return static_cast<long long>(i);
  }
  return static_cast<long long>(tournament.schedule.size());
}
