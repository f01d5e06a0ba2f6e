#include <algorithm>
#include <limits>
#include <unordered_map>

#include "engine/errors.h"
#include "engine/tournament.h"

namespace {

bool valid_side(int side) { return side == 0 || side == 1; }

// Finished once a side reaches the cutoff (best_of + 1) / 2 or every game of the
// series is played. Twice the cutoff keeps even best-ofs exact. "Reaches" rather
// than "equals" so that a match whose best-of was lowered below its score still
// finishes at its next game instead of never. Only an odd best-of has a whole
// cutoff: an even one is always played out (best-of 4 goes on at 3-0).
// Counted in long long: a loaded file may hold any int as best-of or score.
bool series_over(const Match& match) {
  const long long twice_cutoff = static_cast<long long>(match.best_of) + 1;
  const bool whole_cutoff = match.best_of % 2 != 0;
  const bool side_reached = 2LL * match.scores[0] >= twice_cutoff || 2LL * match.scores[1] >= twice_cutoff;
  return (whole_cutoff && side_reached) || static_cast<long long>(match.scores[0]) + match.scores[1] >= match.best_of;
}

// The first position from `position` on whose match is not finished. A finish
// moves current_match here rather than one step on, so a match that finished out
// of order (its best-of was raised, then a replay reopened an earlier one) is
// neither played again nor left in front of the match that still needs games.
long long first_unfinished_from(const TournamentFields& fields, long long position) {
  const auto length = static_cast<long long>(fields.schedule.size());
  while (position < length) {
    const Match* match = fields.matches.find(fields.schedule[static_cast<std::size_t>(position)]);
    if (match == nullptr || !match->finished) break;
    ++position;
  }
  return position;
}

void reset_results(Match& match) {
  match.scores = {0, 0};
  match.winner = WINNER_NONE;
  match.finished = false;
  match.in_progress = false;
}

}  // namespace

void Tournament::apply_game(Match& match, int side) {
  if (!valid_side(side)) throw InvalidGameSide(match.id, side);
  // A game for a match that is already over (its best-of was lowered after the
  // games were played) stays in the history but changes nothing, so a replay
  // never moves current_match past a match twice.
  if (match.finished) return;
  int& score = match.scores[static_cast<std::size_t>(side)];
  // A score at the top of int (a loaded file) has reached any best-of already.
  if (score < std::numeric_limits<int>::max()) ++score;
  match.in_progress = true;
  if (!series_over(match)) return;
  match.in_progress = false;
  match.finished = true;
  if (match.scores[0] == match.scores[1]) {
    match.winner = WINNER_TIE;
  } else {
    match.winner = match.scores[0] > match.scores[1] ? 0 : 1;
  }
  current_match = first_unfinished_from(*this, current_match);
}

void Tournament::process_game(long long scheduleid, int side) {
  auto guard = lock();
  apply_game(stored_match(get_match_id_from_scheduleid(scheduleid)), side);
}

void Tournament::game_complete(int side) {
  auto guard = lock();
  if (current_match >= static_cast<long long>(schedule.size())) return;
  const long long position = current_match;
  const std::string match_id = schedule[static_cast<std::size_t>(position)];
  // The game keeps what it was played on; the next game starts without a hand-set pick.
  const std::string pick = game_pick_of(get_match(match_id));
  process_game(position, side);
  Game game;
  game.match = match_id;
  game.winner = side;
  game.pick = pick;
  game_history.push_back(game);
  stored_match(match_id).pick.clear();
}

void Tournament::update_match_scores() {
  auto guard = lock();
  current_match = 0;
  for (auto& [id, match] : matches) reset_results(match);
  // First position of every scheduled match, so the replay is linear in games.
  std::unordered_map<std::string, std::size_t> first_position;
  first_position.reserve(schedule.size());
  for (std::size_t position = 0; position < schedule.size(); ++position) {
    first_position.emplace(schedule[position], position);
  }
  for (const Game& game : game_history) {
    const auto found = first_position.find(game.match);
    if (found == first_position.end()) throw MatchNotInSchedule(game.match);
    process_game(static_cast<long long>(found->second), game.winner);
  }
}

void Tournament::undo() {
  auto guard = lock();
  if (game_history.empty()) throw NothingToUndo();
  const Game undone = game_history.back();
  game_history.pop_back();
  update_match_scores();
  // The game is to be played again on what it was played on; a pick the veto
  // gives anyway stays the veto's, so undoing a veto step still changes it.
  Match& match = stored_match(undone.match);
  match.pick.clear();
  if (game_pick_of(match) != undone.pick) match.pick = undone.pick;
}

bool Tournament::swap_matches(long long scheduleid1, long long scheduleid2) {
  auto guard = lock();
  const Match first = get_match_from_scheduleid(scheduleid1);
  const Match second = get_match_from_scheduleid(scheduleid2);
  if (first.finished != second.finished || first.in_progress != second.in_progress) return false;
  if (scheduleid1 == scheduleid2) return true;
  std::swap(schedule[static_cast<std::size_t>(scheduleid1)], schedule[static_cast<std::size_t>(scheduleid2)]);
  if (!(first.finished && second.finished)) return true;

  // Keep the history in schedule order: the games of both matches fill the same
  // history slots, the earlier match's games first.
  const std::string& earlier = schedule[static_cast<std::size_t>(std::min(scheduleid1, scheduleid2))];
  const std::string& later = schedule[static_cast<std::size_t>(std::max(scheduleid1, scheduleid2))];
  std::vector<std::size_t> slots;
  std::vector<Game> earlier_games;
  std::vector<Game> later_games;
  for (std::size_t i = 0; i < game_history.size(); ++i) {
    const Game& game = game_history[i];
    if (game.match == earlier) {
      earlier_games.push_back(game);
    } else if (game.match == later) {
      later_games.push_back(game);
    } else {
      continue;
    }
    slots.push_back(i);
  }
  earlier_games.insert(earlier_games.end(), later_games.begin(), later_games.end());
  for (std::size_t i = 0; i < slots.size(); ++i) game_history[slots[i]] = earlier_games[i];
  return true;
}
