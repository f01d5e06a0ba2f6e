/*
 * Decides what each game is played on and records a match's veto. A pick set by hand comes first,
 * then the veto's pick for that game, then none. The Tournament methods here take the store lock
 * and call one another while holding it, so lock() must allow the same thread to enter again. The
 * setters check their input before changing anything, so a refusal leaves the store as it was.
 */
#include <algorithm>

#include "engine/pick_refused.h"
#include "engine/pick_text.h"
#include "engine/tournament.h"
#include "engine/veto.h"

namespace {

// The count doubles as the index of the next game: after two recorded games, the next is index 2.
std::size_t games_played(const TournamentFields& fields, const std::string& match_id) {
  return static_cast<std::size_t>(std::count_if(fields.game_history.begin(), fields.game_history.end(),
                                                [&](const Game& game) { return game.match == match_id; }));
}

// What the match's veto chose for its game at `index` (from 0), or none.
std::string veto_pick_at(const Tournament& tournament, const Match& match, std::size_t index) {
  const std::string format = tournament.veto_format_of(match);
  if (format.empty() || match.veto_steps.empty()) return "";
  const VetoProgress progress{parse_veto_format(format), match.veto_steps};
  const std::vector<std::string> picks = progress.game_picks();
  return index < picks.size() ? picks[index] : "";
}

// A pick is shown one to a line on the labels.
std::string one_line(const std::string& text) {
  // Trimming comes first, so a trailing line break is accepted and only one inside the text is
  // refused.
  std::string pick = trimmed_pick(text);
  if (pick.find_first_of("\r\n") != std::string::npos) throw PickRefused("A pick is one line of text.");
  return pick;
}

}  // namespace

std::string Tournament::veto_format_of(const Match& match) const {
  auto guard = lock();
  return match.veto.empty() ? default_veto : match.veto;
}

std::string Tournament::game_pick_of(const Match& match) const {
  auto guard = lock();
  if (!match.pick.empty()) return match.pick;
  return veto_pick_at(*this, match, games_played(*this, match.id));
}

// An empty pick removes the one set by hand, and game_pick_of falls back to the veto.
void Tournament::set_game_pick(const std::string& match_id, const std::string& pick) {
  auto guard = lock();
  const std::string text = one_line(pick);
  stored_match(match_id).pick = text;
}

void Tournament::add_veto_step(const std::string& match_id, int side, const std::string& choice) {
  auto guard = lock();
  Match& match = stored_match(match_id);
  const std::string format = veto_format_of(match);
  if (format.empty()) throw PickRefused("This match has no veto.");
  const VetoProgress progress{parse_veto_format(format), match.veto_steps};
  const std::optional<VetoAction> action = progress.next();
  if (!action) throw PickRefused("The veto is complete.");
  VetoStep step;
  step.choice = one_line(choice);
  // A decider belongs to no side, so the side argument is ignored. With no choice given, it is
  // worked out: a pool of A, B and C with A and B used leaves C.
  if (*action == VetoAction::decider) {
    if (step.choice.empty()) {
      std::vector<std::string> left;
      for (const PoolPick& pick : pick_pool.picks) {
        if (!progress.used(pick.name)) left.push_back(pick.name);
      }
      if (left.size() != 1) throw PickRefused("Name the decider: the pick pool does not leave exactly one.");
      step.choice = left.front();
    }
  } else {
    if (side != 0 && side != 1) throw PickRefused("A ban or a pick names the side that makes it.");
    step.side = side;
  }
  if (step.choice.empty()) throw PickRefused("Name what the step bans or picks.");
  if (progress.used(step.choice)) throw PickRefused("\"" + step.choice + "\" is already banned or picked in this veto.");
  // An empty pool sets no limit, so any name not yet used in this veto is accepted.
  if (!pick_pool.picks.empty() && !pick_pool.contains(step.choice)) {
    throw PickRefused("\"" + step.choice + "\" is not in the pick pool.");
  }
  match.veto_steps.push_back(std::move(step));
}

void Tournament::undo_veto_step(const std::string& match_id) {
  auto guard = lock();
  Match& match = stored_match(match_id);
  if (match.veto_steps.empty()) throw PickRefused("There is no veto step to undo.");
  match.veto_steps.pop_back();
}

void Tournament::set_match_veto(const std::string& match_id, const std::string& format) {
  auto guard = lock();
  const std::string text = trimmed_pick(format);
  // Called only for its exception: an unreadable format must be refused before the match changes.
  parse_veto_format(text);
  Match& match = stored_match(match_id);
  match.veto = text;
  // Steps are matched to the format by index, so those taken under the old format would be misread
  // under the new one.
  match.veto_steps.clear();
}

void Tournament::set_pick_settings(const PickPool& pool, const std::string& veto_format) {
  auto guard = lock();
  const std::string text = trimmed_pick(veto_format);
  parse_veto_format(text);
  pick_pool = pool;
  default_veto = text;
}
