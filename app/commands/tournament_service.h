#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/commands/change.h"
#include "app/commands/countdown_command.h"
#include "app/commands/results_desk.h"
#include "base/logger.h"
#include "engine/tournament.h"

class ChangePipeline;
class Config;
class DeviceRegistry;
struct BracketUpdate;
struct BuiltImport;
struct ProgramSettings;

// Every change to the tournament goes through here: the window's commands, the
// web controller's, New, Open and the imports. Each command checks the engine's
// rules, changes the store, and hands one Change to the after-change pipeline
// before returning it, so what follows a change (published commands, labels,
// recovery copy, observers) happens once and the same way whoever asked. The
// returned Change's `done` resolves once that work has finished.
//
// Every call runs on the thread that owns the store (the GUI thread in the
// program). A command refused by a rule throws the rule's error (SameTeamBothSides,
// PlaceholderInStartedMatch, MatchesNotReorderable) and changes nothing.
class TournamentService {
 public:
  // `log` gets the line of every game recorded. `devices` (none: no device
  // commands, as in tests without a web controller) outlives the service.
  TournamentService(Tournament& tournament, ControlState& control, Config& config, ChangePipeline& pipeline,
                    Logger log = Logger(), DeviceRegistry* devices = nullptr);
  // For an owner that makes the registry after the service (it reads its file
  // once the last run's recovery is logged).
  void set_device_registry(DeviceRegistry* devices) { devices_ = devices; }

  // ---- reads ----
  bool swapped() const { return desk_.swapped(); }
  ResultsDesk::WinBlock win_block() const { return desk_.win_block(); }
  CommandsAllowed allowed() const { return desk_.allowed(); }
  std::uint64_t generation() const;
  // A copy of the store for work off its thread (an import's base).
  Tournament snapshot() const { return tournament_.snapshot(); }

  // ---- results ----
  Change win(int side);  // 0: the current match's first team
  Change undo();
  Change swap_sides();
  // Swaps the matches at two schedule positions; positions outside the schedule
  // change nothing.
  Change move_match(long long from, long long to);
  Change clear_results();

  // ---- teams and matches ----
  Change add_team(const Team& team);
  Change edit_team(const Team& team);
  Change delete_team(const std::string& team_id);
  Change add_match(const Match& match);
  Change edit_match(const std::string& match_id, const Match& match);
  Change delete_match(const std::string& match_id);

  // ---- picks and veto (tournament_service_picks.cpp) ----
  // Each acts on the match in play and throws PickRefused when there is none
  // (every match decided) or its rule says no. A team's roster is part of the
  // team (edit_team).
  // The pick of its next game; empty text clears the one set by hand.
  Change set_game_pick(const std::string& pick);
  // The next step of its veto; `side` 0 is its first team.
  Change veto_step(int side, const std::string& choice);
  Change undo_veto_step();
  // A match's own veto format (empty: the tournament's default); its veto starts again.
  Change set_match_veto(const std::string& match_id, const std::string& format);
  // The pick pool and the tournament's default veto format.
  Change edit_pick_settings(const PickPool& pool, const std::string& default_veto);

  // ---- whole tournaments ----
  // File → New: keeps the points rule, the default best-of and the placeholder.
  Change new_tournament();
  // File → Open: the tournament file replaces the store whole (or nothing
  // changes, on any failure) and becomes the configured "openfile".
  Change open_file(const std::string& path);
  // File → Save (`chosen` empty: the configured file) and Save As (`chosen`
  // becomes the configured "openfile"). Returns the file written, ".json" added
  // where missing. The tournament does not change, so no Change follows.
  std::string save(const std::optional<std::string>& chosen, bool with_results);
  // An import: `load` replaces the store whole or throws and leaves it as it was;
  // `remember` then notes in the configuration where it came from.
  Change replace(const std::function<void(Tournament&)>& load, const std::function<void(Config&)>& remember = {});
  // An import built off the store's thread takes the store's place whole; its
  // `remembered` values go into the configuration (not saved), and its labels
  // follow as it says.
  Change take_import(BuiltImport built);
  // The run's first tournament: start-up loads the configured file with
  // load_at_start(), then, once the window is set up, announces it with loaded().
  void load_at_start(const std::string& path);
  Change loaded();
  // A poll of the tournament's bracket service merged in (merge_bracket), and
  // its `merged` told what the merge found. A merge that changes nothing runs
  // no pipeline: its Change has nothing stale and is done at once.
  Change merge_bracket(const BracketUpdate& update);

  // ---- settings ----
  // The points rule, the default best-of and the placeholder's small logo (none: kept).
  Change edit_tournament_settings(const PointsConfig& points, int default_best_of,
                                  const std::optional<std::string>& placeholder_logo);
  // "Follow <service>" of a tournament imported from a service that can be
  // followed; nothing changes for any other.
  Change set_bracket_follow(bool on);
  // "Report results to <service>" of an imported tournament, kept with it;
  // nothing changes for a tournament built by hand.
  Change set_bracket_report(bool on);
  // "Write edits to the stream labels at once", stored in config.cfg.
  Change set_auto_write_labels(bool on);
  // The program settings panel's Save: every field into the configuration, then
  // config.cfg written once.
  Change save_program_settings(const ProgramSettings& settings);
  // The update notice was shown: config.cfg remembers it.
  void note_update_notice_shown();

  // ---- paired devices and tokens (the window's; a phone pairs on the web) ----
  // Each changes the registry and returns a Change whose stale set holds
  // `devices`. The code and the token are put in `*code` and `*token`, the only
  // place they are seen.
  Change new_pairing_code(std::string* code);
  Change new_script_token(const std::string& name, std::string* token);
  // An unknown id (a device revoked meanwhile) changes nothing; the list is
  // still redrawn.
  Change rename_device(const std::string& id, const std::string& name);
  Change revoke_device(const std::string& id);

  // ---- the crew's screens ----
  // Casters past the label slots are kept and shown on the overlays; a caster
  // without a name is left out.
  Change set_casters(const std::vector<Caster>& casters);
  Change set_break_texts(const std::string& title, const std::string& message);
  Change countdown(const CountdownCommand& command);
  // The countdown's clock, milliseconds since the epoch (tests set their own).
  using WallClock = std::function<long long()>;
  void set_wall_clock(WallClock clock) { wall_clock_ = std::move(clock); }

  // ---- nothing changed, views or labels asked for again ----
  Change refresh_views();
  Change refresh_labels();

 private:
  // Builds the Change and runs the pipeline with it. `shown_again`: nothing in
  // the tournament changed, its views or labels are only asked for again.
  Change finish(std::string command, StaleViews stale, bool shown_again = false);
  // "Follow <service>" and "Report results to <service>", kept in the bracket source.
  Change set_bracket_source_flag(bool BracketSource::*flag, bool on, const char* command);
  DeviceRegistry& devices() const;
  std::string match_in_play() const;

  Tournament& tournament_;
  ControlState& control_;
  Config& config_;
  ChangePipeline& pipeline_;
  const Logger log_;
  DeviceRegistry* devices_;
  ResultsDesk desk_;
  WallClock wall_clock_;
};
