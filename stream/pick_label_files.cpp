/*
 * Turns the picks, veto and rosters of the current match into label files. write_pick_files
 * derives the picks view from the store and calls write_picks only when that view is in use; the
 * helpers above it shape single lines. Played games name the winner in full, while veto lines use
 * the tricode. Rosters come last, and only when some team in the store has a player.
 */
#include "stream/pick_label_files.h"

#include <string>

#include "engine/match_picks_view.h"
#include "engine/tournament.h"
#include "stream/label_folder.h"
#include "stream/match_labels.h"

namespace {

std::string team_text(const MatchLabels& match, int side) {
  // A step with no side, or a side with no team, gets empty text; testing for below zero first
  // keeps the cast from turning -1 into a huge index.
  if (side < 0 || static_cast<std::size_t>(side) >= match.teams.size()) return "";
  return match.teams[static_cast<std::size_t>(side)].get_tricode();
}

std::string capitalised(std::string word) {
  if (!word.empty() && word[0] >= 'a' && word[0] <= 'z') word[0] = static_cast<char>(word[0] - 'a' + 'A');
  return word;
}

std::string step_line(const MatchPicksView::Step& step, const MatchLabels& match) {
  if (!step.taken) return capitalised(veto_action_name(step.action));
  switch (step.action) {
    case VetoAction::ban:
      return team_text(match, step.side) + " bans " + step.choice;
    case VetoAction::pick:
      return team_text(match, step.side) + " picks " + step.choice;
    case VetoAction::decider:
      return "Decider: " + step.choice;
  }
  return "";
}

void write_picks(LabelFolder& folder, const Tournament& tournament, const MatchPicksView& picks,
                 const MatchLabels& match) {
  std::string text = picks.next_pick.empty() ? "" : picks.next_pick + '\n';
  folder.write_text("current-game-pick.txt", text);
  const PoolPick* pooled = tournament.pick_pool.find(picks.next_pick);
  folder.write_image("current-game-pick", pooled ? pooled->picture : "");

  text.clear();
  for (const MatchPicksView::PlayedGame& game : picks.games) {
    // The game's number comes from its place in the list: the third game without a pick reads
    // "Game 3" (2 + 1).
    const std::string pick = game.pick.empty() ? "Game " + std::to_string(&game - picks.games.data() + 1) : game.pick;
    // A winner of -1 would become a huge index, so the single comparison below leaves the name
    // blank.
    const std::size_t winner = static_cast<std::size_t>(game.winner);
    text += pick + ": " + (winner < match.names.size() ? match.names[winner] : "") + '\n';
  }
  folder.write_text("current-match-picks.txt", text);

  text.clear();
  std::string next;
  for (const MatchPicksView::Step& step : picks.veto) {
    text += step_line(step, match) + '\n';
    // Only the first open step counts; later ones find next already filled.
    if (!step.taken && next.empty()) next = capitalised(veto_action_name(step.action)) + '\n';
  }
  folder.write_text("current-match-veto.txt", text);
  folder.write_text("current-match-veto-next.txt", next);
}

bool has_rosters(const Tournament& tournament) {
  for (const auto& [id, team] : tournament.teams) {
    if (!team.players.empty()) return true;
  }
  return false;
}

}  // namespace

void write_pick_files(LabelFolder& folder, const Tournament& tournament, const MatchLabels& current, bool swap) {
  const MatchPicksView picks = MatchPicksView::of(tournament, tournament.get_match(current.match_id));
  if (picks.in_use) write_picks(folder, tournament, picks, current);
  if (!has_rosters(tournament)) return;
  // Swapped, blue shows teams[1] and red teams[1 - 1], the first team.
  const std::size_t blue = swap ? 1 : 0;
  for (const auto& [colour, side] : {std::pair{"blue", blue}, std::pair{"red", 1 - blue}}) {
    std::string text;
    if (side < current.teams.size()) {
      for (const Player& player : current.teams[side].players) text += player.shown_name() + '\n';
    }
    folder.write_text(std::string("current-match-") + colour + "-players.txt", text);
  }
}
