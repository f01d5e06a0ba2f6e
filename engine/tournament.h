#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/bracket_source.h"
#include "engine/crew.h"
#include "engine/game.h"
#include "engine/json.h"
#include "engine/match.h"
#include "engine/ordered_map.h"
#include "engine/pick_pool.h"
#include "engine/team.h"

using PointsConfig = OrderedMap<std::string, int>;
using Standing = std::pair<std::string, int>;  // team id, points

inline const std::string PLACEHOLDER_ID = "666";

// The data of a tournament. Kept apart from the operations so that copying a
// tournament (snapshot, build-apart loads) copies every field without listing them.
struct TournamentFields {
  OrderedMap<std::string, Team> teams;
  OrderedMap<std::string, Match> matches;
  std::vector<std::string> schedule;
  long long current_match = 0;
  std::vector<Game> game_history;
  PointsConfig pts_config;
  PointsConfig default_pts_config;
  int default_best_of = 1;
  int default_default_best_of = 1;
  Team placeholder_team;
  Team default_placeholder_team;
  // True while placeholder_team is the default twin itself (a file without a
  // placeholder was loaded): editing "666" then changes both records.
  bool placeholder_is_default = false;
  std::string blank_image = "static/empty-graphic.png";
  std::string output_folder = "streamlabels/";
  std::string base_dir;
  OrderedMap<std::string, std::string> mapping;  // tricode -> team id
  PickPool pick_pool;
  std::string default_veto;  // the veto format of a match without its own
  std::optional<BracketSource> bracket_source;    // none: built by hand or from a file without one
  Crew crew;  // casters, countdown and break texts
};

// The one tournament of the run.
//
// Threads and the store lock: only the GUI thread changes the store, and every
// public operation holds the store lock (recursive) for its whole run. The GUI
// thread may read the public fields directly. Any other thread reads only
// through the operations, which return copies, or takes snapshot() / lock() and
// copies what it needs before releasing. Never hold the store lock while waiting
// for another thread or while starting a label pass (the label writer's lock comes
// first, then this one; stream/label_writer.h).
//
// The file load and save (app/tournament_file.h), the folder set-up
// (app/tournament_setup.h), the label pass (stream/label_writer.h) and the imports
// (providers/challonge.h, providers/faceit.h) act on a Tournament from their own folders.
class Tournament : public TournamentFields {
 public:
  Tournament();
  Tournament(const Tournament& other);
  Tournament& operator=(const Tournament& other);

  // ---- store lock ----
  std::unique_lock<std::recursive_mutex> lock() const { return std::unique_lock(mutex_); }
  // A consistent copy taken under the store lock.
  Tournament snapshot() const;

  // ---- lookups ----
  Team get_team(const std::string& team_id) const;
  Team get_placeholder_team() const;
  OrderedMap<std::string, Team> get_all_teams() const;
  std::vector<Team> get_teams_from_ids(const std::vector<std::string>& team_ids) const;
  Match get_match(const std::string& match_id) const;
  // The stored records get_team and get_match copy, for a reader on the GUI
  // thread or under the store lock; valid until the store changes.
  const Team& team_record(const std::string& team_id) const;
  const Match& match_record(const std::string& match_id) const;
  OrderedMap<std::string, Match> get_all_matches() const;
  std::vector<std::string> get_schedule() const;
  std::vector<Team> get_teams_from_match_id(const std::string& match_id) const;
  std::string get_match_id_from_scheduleid(long long scheduleid) const;
  long long get_scheduleid_from_match_id(const std::string& match_id) const;
  Match get_match_from_scheduleid(long long scheduleid) const;
  std::vector<Team> get_teams_from_scheduleid(long long scheduleid) const;
  Match get_current_match() const;
  long long get_current_match_scheduleid() const;
  int get_default_best_of() const;

  // ---- changes ----
  std::string add_team(Team team);
  void edit_team(const Team& team);
  void delete_team(const std::string& team_id);
  void add_match(const Match& match);
  void edit_match(const std::string& match_id, const Match& match);
  void delete_match(const std::string& match_id);
  void edit_points(const PointsConfig& points);
  void set_default_best_of(int best_of);
  void clear_matches_and_game_history();
  void clear_everything();

  // ---- results, undo, reordering ----
  void game_complete(int side);
  void process_game(long long scheduleid, int side);
  void update_match_scores();
  void undo();
  bool swap_matches(long long scheduleid1, long long scheduleid2);

  // ---- picks and veto (engine/picks.cpp) ----
  // The match's veto format: its own, else the tournament's default.
  std::string veto_format_of(const Match& match) const;
  // The pick of the match's next game: the one set by hand, else what the
  // veto chose for that game, else none.
  std::string game_pick_of(const Match& match) const;
  // Sets (empty text: clears) the pick of the match's next game.
  void set_game_pick(const std::string& match_id, const std::string& pick);
  // The next step of the match's veto, made by `side` (0, 1; ignored for a
  // decider). An empty decider takes the one pool pick left. Throws PickRefused.
  void add_veto_step(const std::string& match_id, int side, const std::string& choice);
  void undo_veto_step(const std::string& match_id);
  // The match's own veto format (empty: the default's); its steps start again.
  void set_match_veto(const std::string& match_id, const std::string& format);
  // The pick pool and the default veto format; throws PickRefused for a format it cannot read.
  void set_pick_settings(const PickPool& pool, const std::string& veto_format);

  // ---- standings and read views ----
  std::vector<Standing> get_standings() const;
  int get_points_config(const std::string& result) const;
  PointsConfig get_points_config_all() const;
  Json get_schedule_readable() const;
  // "standings" of get_schedule_standings_json(): [{"team", "points"}], most points first.
  Json get_standings_readable() const;
  Json get_schedule_standings_json() const;
  Json get_current_match_data_json() const;

 private:
  Match& stored_match(const std::string& match_id);
  void delete_match_at(std::size_t position);
  void apply_game(Match& match, int side);

  mutable std::recursive_mutex mutex_;
};

