/*
 * Changes the open tournament, the configuration and the paired devices, and reports the result to
 * the rest of the program. A typical method edits the store first, then calls finish with a
 * command name and the views that went stale; finish fills in a Change, runs the pipeline on it
 * and returns it with the pipeline's completion. An exception from the edit skips finish, so no
 * change is announced. Where a method writes the tournament's fields directly, it holds the
 * tournament's lock for that write alone and lets go before finish.
 */
#include "app/commands/tournament_service.h"

#include <chrono>
#include <stdexcept>
#include <utility>

#include "app/startup/app_errors.h"
#include "app/commands/change_pipeline.h"
#include "app/persistence/config.h"
#include "app/access/device_registry.h"
#include "app/commands/command_queue.h"
#include "app/imports/bracket_merge.h"
#include "app/imports/import_providers.h"
#include "app/persistence/program_settings.h"
#include "app/imports/provider_import.h"
#include "app/persistence/tournament_file.h"
#include "app/commands/edit_stale_views.h"
#include "engine/match_rules.h"

// `devices` may be null; the device commands then throw from devices(). The desk works on the same
// tournament and control state as the service.
TournamentService::TournamentService(Tournament& tournament, ControlState& control, Config& config,
                                     ChangePipeline& pipeline, Logger log, DeviceRegistry* devices)
    : tournament_(tournament),
      control_(control),
      config_(config),
      pipeline_(pipeline),
      log_(std::move(log)),
      devices_(devices),
      desk_(tournament, control),
      wall_clock_([] {
        // Milliseconds since the epoch, the unit in which a set_end command gives its end, so the
        // two can be compared.
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
      }) {}

std::uint64_t TournamentService::generation() const { return control_.tournament_generation.load(); }

// The generation moves on with a replacement; the pipeline publishes it.
Change TournamentService::finish(std::string command, StaleViews stale, bool shown_again) {
  Change change;
  change.command = std::move(command);
  change.stale = stale;
  // `shown_again` marks a redraw without an edit. refresh_views passes the whole window set, which
  // contains teams and would otherwise count as changed data.
  change.tournament_changed = !shown_again && changes_tournament(stale);
  // Asked after the edit, so the flags describe the tournament as it is now.
  change.allowed = desk_.allowed();
  // With generation 4 open, a replacement carries 5 while the control state still reads 4. Once 5
  // is published, queued commands checked against 4 are dropped.
  change.generation = generation() + (includes(stale, StaleViews::replaced) ? 1 : 0);
  change.done = pipeline_.run(change);
  return change;
}

// Logged here, so every game is, whichever front recorded it.
Change TournamentService::win(int side) {
  log_.debug("team " + std::to_string(side) + " won");
  // The desk's win runs as an argument, so it is complete before finish asks what is allowed. A
  // win refused because the placeholder plays comes back as StaleViews::none.
  return finish(side == 0 ? "team1_win" : "team2_win", desk_.win(side));
}

Change TournamentService::undo() { return finish("undo", desk_.undo()); }

// Gives current_match and labels_now: the labels are rewritten, but tournament_changed stays false
// because the swap is not tournament data.
Change TournamentService::swap_sides() { return finish("swap_sides", desk_.swap_sides()); }

Change TournamentService::move_match(long long from, long long to) {
  const long long length = static_cast<long long>(tournament_.get_schedule().size());
  // With five matches the valid positions are 0 to 4. Anything else changes nothing, yet still
  // returns a Change through the pipeline.
  if (from < 0 || to < 0 || from >= length || to >= length) return finish("move_match", StaleViews::none);
  if (!tournament_.swap_matches(from, to)) throw MatchesNotReorderable();
  return finish("move_match", stale_after(Edit::match_moved));
}

Change TournamentService::clear_results() {
  tournament_.clear_matches_and_game_history();
  return finish("clear_results", stale_after(Edit::results_cleared));
}

Change TournamentService::add_team(const Team& team) {
  tournament_.add_team(team);
  return finish("add_team", stale_after(Edit::team_added));
}

Change TournamentService::edit_team(const Team& team) {
  tournament_.edit_team(team);
  return finish("edit_team", stale_after(Edit::team_edited));
}

Change TournamentService::delete_team(const std::string& team_id) {
  tournament_.delete_team(team_id);
  return finish("delete_team", stale_after(Edit::team_deleted));
}

Change TournamentService::add_match(const Match& match) {
  // Checked before the store is touched, so a throw here leaves the schedule as it was.
  check_new_match(match.teams);
  tournament_.add_match(match);
  return finish("add_match", stale_after(Edit::match_added));
}

Change TournamentService::edit_match(const std::string& match_id, const Match& match) {
  // The check needs the stored match beside the new teams, so it must come before the edit
  // overwrites it.
  check_match_edit(tournament_.get_match(match_id), match.teams);
  tournament_.edit_match(match_id, match);
  return finish("edit_match", stale_after(Edit::match_edited));
}

Change TournamentService::delete_match(const std::string& match_id) {
  tournament_.delete_match(match_id);
  return finish("delete_match", stale_after(Edit::match_deleted));
}

Change TournamentService::new_tournament() {
  tournament_.clear_everything();
  return finish("new", stale_after(Edit::cleared));
}

// The configuration names the new file before the pipeline runs: the recovery
// copy belongs to it.
Change TournamentService::open_file(const std::string& path) {
  // replace runs both lambdas before it returns, so capturing `path` by reference holds. If
  // loading throws, the configuration keeps naming the earlier file.
  return replace([&path](Tournament& store) { load_from(store, path); },
                 [&path](Config& config) {
                   config.set_open_file(path);
                   // Done before save_config, so the new file name and the forgotten imports reach
                   // the disk in one write.
                   forget_imports(config);
                   save_config(config);
                 });
}

std::string TournamentService::save(const std::optional<std::string>& chosen, bool with_results) {
  // Without a chosen path the open file is written again, or tournament-config.json when none is
  // open, and the configuration stays as it is.
  if (!chosen) return save_to(tournament_, config_.open_file().value_or("tournament-config.json"), with_results);
  const std::string written = save_to(tournament_, *chosen, with_results);
  // Remembers the path save_to returned, not the one asked for, and only after the write came back
  // without throwing.
  config_.set_open_file(written);
  save_config(config_);
  return written;
}

Change TournamentService::replace(const std::function<void(Tournament&)>& load,
                                  const std::function<void(Config&)>& remember) {
  load(tournament_);
  if (remember) remember(config_);
  return finish("replace", stale_after(Edit::replaced));
}

Change TournamentService::take_import(BuiltImport built) {
  tournament_ = built.tournament;
  for (const auto& [key, value] : built.remembered.items()) config_.set_provider_value(key, value);
  // An import also counts as a replacement, so the generation advances; `built.labels` can add
  // label flags to the usual set.
  return finish("import", stale_after(Edit::imported) | built.labels);
}

// Only fills the store. loaded() announces it in a separate, later call, with StaleViews::replaced
// and no label flag.
void TournamentService::load_at_start(const std::string& path) { load_from(tournament_, path); }

Change TournamentService::loaded() { return finish("load", stale_after(Edit::loaded)); }

Change TournamentService::merge_bracket(const BracketUpdate& update) {
  // The leading :: is needed: inside the class the plain name finds this method, not the free
  // function.
  const BracketMerge merge = ::merge_bracket(tournament_, *update.view, update.service);
  for (const std::string& change : merge.changes) log_.info(update.service + " update: " + change + ".");
  // Most polls bring no news: nothing to redraw or send, so the pipeline does not run.
  Change change;
  // Filled by hand for a poll without news. Its `done` is left as default-made, so the queue's
  // hold has nothing to wait for.
  change.command = "bracket_update";
  change.allowed = desk_.allowed();
  change.generation = generation();
  if (merge.stale != StaleViews::none) change = finish("bracket_update", merge.stale);
  // Told on polls without news too, and after the pipeline was run when there were some.
  if (update.merged) update.merged(merge);
  return change;
}

Change TournamentService::set_bracket_follow(bool on) {
  return set_bracket_source_flag(&BracketSource::follow, on, "bracket_follow");
}

Change TournamentService::set_bracket_report(bool on) {
  return set_bracket_source_flag(&BracketSource::report, on, "bracket_report");
}

// The member pointer lets follow and report share one path for the check, the lock and the
// announcement.
Change TournamentService::set_bracket_source_flag(bool BracketSource::*flag, bool on, const char* command) {
  // Without a bracket source, or with the flag already at `on`, nothing is written and nothing
  // goes stale.
  if (!tournament_.bracket_source || (*tournament_.bracket_source).*flag == on) {
    return finish(command, StaleViews::none, true);
  }
  {
    auto guard = tournament_.lock();
    (*tournament_.bracket_source).*flag = on;
  }
  // Settings count as tournament data, so tournament_changed is true, but no label flag is set.
  return finish(command, StaleViews::settings);
}

Change TournamentService::edit_tournament_settings(const PointsConfig& points, int default_best_of,
                                                   const std::optional<std::string>& placeholder_logo) {
  tournament_.edit_points(points);
  tournament_.set_default_best_of(default_best_of);
  // Edits a copy of the placeholder team and hands it back; without a new logo, the copy keeps the
  // one it had.
  Team placeholder = tournament_.get_team(PLACEHOLDER_ID);
  if (placeholder_logo) placeholder.logo_small = *placeholder_logo;
  tournament_.edit_team(placeholder);
  return finish("tournament_settings", stale_after(Edit::tournament_settings));
}

Change TournamentService::set_auto_write_labels(bool on) {
  config_.set_auto_write_to_stream(on);
  save_config(config_);
  // The window is redrawn in full, but `shown_again` keeps a program setting from counting as a
  // tournament change.
  return finish("program_settings", StaleViews::window | StaleViews::program_settings, true);
}

Change TournamentService::save_program_settings(const ProgramSettings& settings) {
  config_.set_auto_write_to_stream(settings.auto_write_labels);
  config_.set_obs_settings(settings.obs);
  config_.set_web_access(settings.web_access);
  save_config(config_);
  return finish("program_settings", StaleViews::window | StaleViews::program_settings, true);
}

void TournamentService::note_update_notice_shown() {
  config_.set_version_checked();
  save_config(config_);
}

DeviceRegistry& TournamentService::devices() const {
  if (!devices_) throw std::logic_error("no device registry");
  return *devices_;
}

Change TournamentService::new_pairing_code(std::string* code) {
  *code = devices().new_pairing_code();
  // StaleViews::devices alone makes devices_only true, so no live event follows.
  return finish("new_pairing_code", StaleViews::devices, true);
}

Change TournamentService::new_script_token(const std::string& name, std::string* token) {
  *token = devices().new_script_token(name);
  return finish("new_script_token", StaleViews::devices, true);
}

Change TournamentService::rename_device(const std::string& id, const std::string& name) {
  devices().rename(id, name);
  return finish("rename_device", StaleViews::devices, true);
}

Change TournamentService::revoke_device(const std::string& id) {
  devices().revoke(id);
  return finish("revoke_device", StaleViews::devices, true);
}

Change TournamentService::set_casters(const std::vector<Caster>& casters) {
  // Casters without a name are left out and the others keep their order: "A", "", "B" becomes "A",
  // "B". The list is built before locking, so the lock covers just the move.
  std::vector<Caster> kept;
  for (const Caster& caster : casters) {
    if (!caster.name.empty()) kept.push_back(caster);
  }
  {
    auto guard = tournament_.lock();
    tournament_.crew.casters = std::move(kept);
  }
  return finish("set_casters", stale_after(Edit::casters_edited));
}

Change TournamentService::set_break_texts(const std::string& title, const std::string& message) {
  {
    // Title and message change under one lock, so a reader that takes it never sees a new title
    // with an old message.
    auto guard = tournament_.lock();
    tournament_.crew.break_title = title;
    tournament_.crew.break_message = message;
  }
  return finish("set_break_texts", stale_after(Edit::break_texts_edited));
}

Change TournamentService::countdown(const CountdownCommand& command) {
  {
    // The block ends before finish, so the pipeline does not run under this lock.
    auto guard = tournament_.lock();
    apply(tournament_.crew.countdown, command, wall_clock_());
  }
  return finish(command_name(command), stale_after(Edit::countdown_changed));
}

Change TournamentService::refresh_views() { return finish("refresh_views", StaleViews::window, true); }

// labels_now, unlike labels, has them written even when automatic writing is off.
Change TournamentService::refresh_labels() { return finish("refresh_labels", StaleViews::labels_now, true); }
