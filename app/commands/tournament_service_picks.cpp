/*
 * Carries out the pick and veto commands. Each one lets the store apply the edit first and only
 * then calls finish() with the views that went stale, so a refusal thrown by the store or by
 * match_in_play() leaves before the pipeline has run. The commands without a match id get theirs
 * from match_in_play().
 */
#include "app/commands/edit_stale_views.h"
#include "app/commands/tournament_service.h"
#include "engine/pick_refused.h"

std::string TournamentService::match_in_play() const {
  auto guard = tournament_.lock();
  // A position equal to the schedule's size is refused too: with 3 matches, 0 to 2 pass and 3
  // throws.
  if (tournament_.current_match < 0 || tournament_.current_match >= static_cast<long long>(tournament_.schedule.size())) {
    throw PickRefused("No match is in play.");
  }
  return tournament_.schedule[static_cast<std::size_t>(tournament_.current_match)];
}

Change TournamentService::set_game_pick(const std::string& pick) {
  tournament_.set_game_pick(match_in_play(), pick);
  return finish("set_pick", stale_after(Edit::pick));
}

Change TournamentService::veto_step(int side, const std::string& choice) {
  tournament_.add_veto_step(match_in_play(), side, choice);
  return finish("veto_step", stale_after(Edit::pick));
}

Change TournamentService::undo_veto_step() {
  tournament_.undo_veto_step(match_in_play());
  return finish("undo_veto_step", stale_after(Edit::pick));
}

Change TournamentService::set_match_veto(const std::string& match_id, const std::string& format) {
  tournament_.set_match_veto(match_id, format);
  return finish("match_veto", stale_after(Edit::match_edited) | StaleViews::picks);
}

Change TournamentService::edit_pick_settings(const PickPool& pool, const std::string& default_veto) {
  tournament_.set_pick_settings(pool, default_veto);
  return finish("pick_settings", stale_after(Edit::tournament_settings));
}
