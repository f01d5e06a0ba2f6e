/*
 * Builds a self-contained picture of a match's picks and veto, then turns it into JSON. of() reads
 * the tournament and copies what it needs into plain values, so to_json() can run later without
 * the store or its lock. Games follow history order, and veto steps follow the format.
 */
#include "engine/match_picks_view.h"

#include "engine/tournament.h"

MatchPicksView MatchPicksView::of(const Tournament& tournament, const Match& match) {
  MatchPicksView view;
  view.called = tournament.pick_pool.called_or_default();
  view.next_pick = match.finished ? "" : tournament.game_pick_of(match);
  for (const Game& game : tournament.game_history) {
    if (game.match == match.id) view.games.push_back({game.pick, game.winner});
  }
  for (const PoolPick& pick : tournament.pick_pool.picks) view.pool.push_back(pick.name);
  view.veto_format = tournament.veto_format_of(match);
  const std::vector<VetoAction> format = parse_veto_format(view.veto_format);
  for (std::size_t index = 0; index < format.size(); ++index) {
    Step step;
    step.action = format[index];
    // Steps pair with the format by index alone, so the taken ones fill the front and the rest
    // keep side -1 and an empty choice.
    if (index < match.veto_steps.size()) {
      step.side = match.veto_steps[index].side;
      step.choice = match.veto_steps[index].choice;
      step.taken = true;
    }
    view.veto.push_back(std::move(step));
  }
  bool picked = !view.next_pick.empty();
  for (const PlayedGame& game : view.games) picked = picked || !game.pick.empty();
  // Tests the raw called text, because view.called falls back to "Pick" and is never empty.
  view.in_use = picked || !view.pool.empty() || !view.veto_format.empty() || !tournament.pick_pool.called.empty();
  return view;
}

// Taken steps fill from the front, so a taken last step means all are taken. A match without veto
// steps is not complete.
bool MatchPicksView::veto_complete() const { return !veto.empty() && veto.back().taken; }

Json MatchPicksView::to_json() const {
  Json games_json = Json::array();
  for (std::size_t index = 0; index < games.size(); ++index) {
    Json game = Json::object();
    game["number"] = index + 1;
    game["pick"] = games[index].pick;
    game["winner"] = games[index].winner;
    games_json.push_back(std::move(game));
  }
  Json veto_json = nullptr;
  if (!veto.empty()) {
    Json steps = Json::array();
    bool next_found = false;
    for (std::size_t index = 0; index < veto.size(); ++index) {
      const Step& step = veto[index];
      Json entry = Json::object();
      entry["number"] = index + 1;
      entry["action"] = veto_action_name(step.action);
      entry["side"] = step.side == 0 || step.side == 1 ? Json(step.side) : Json(nullptr);
      entry["choice"] = step.choice;
      entry["taken"] = step.taken;
      // Marks only the first step not taken: with one of three steps taken, the flags are false,
      // true, false.
      entry["next"] = !step.taken && !next_found;
      next_found = next_found || !step.taken;
      steps.push_back(std::move(entry));
    }
    veto_json = Json::object();
    veto_json["format"] = veto_format;
    veto_json["complete"] = veto_complete();
    veto_json["steps"] = std::move(steps);
  }
  Json object = Json::object();
  object["called"] = called;
  object["next"] = next_pick;
  object["games"] = std::move(games_json);
  object["pool"] = pool;
  object["veto"] = std::move(veto_json);
  return object;
}
