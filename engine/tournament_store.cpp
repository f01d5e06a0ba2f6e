/*
 * Keeps the tournament's teams, matches and schedule, and answers lookups on them. Matches live in
 * a map by id, while the schedule lists those ids in order; a schedule position is turned into an
 * id first and then into a record. Deleting a single match goes through one helper that keeps the
 * map, the schedule, the game history and the current position in step. team_record, match_record
 * and the private helpers take no lock themselves and rely on the caller, whereas the locking
 * methods can call each other because the mutex is recursive.
 */
#include <algorithm>

#include "engine/errors.h"
#include "engine/tournament.h"
#include "engine/uuid.h"

namespace {

Team make_placeholder() {
  Team team;
  team.id = PLACEHOLDER_ID;
  team.name = "TBD";
  team.tricode = "TBD";
  team.logo_small = "static/tbd-team-icon.png";
  return team;
}

PointsConfig make_default_points() {
  PointsConfig points;
  points.set("win", 1);
  points.set("tie", 0);
  points.set("loss", 0);
  return points;
}

}  // namespace

Tournament::Tournament() {
  pts_config = make_default_points();
  default_pts_config = make_default_points();
  placeholder_team = make_placeholder();
  default_placeholder_team = make_placeholder();
}

// The base is copied in the body, not in the initialiser list, because the other store's lock must
// be held first. The new object gets its own mutex.
Tournament::Tournament(const Tournament& other) : TournamentFields() {
  auto guard = other.lock();
  static_cast<TournamentFields&>(*this) = other;
}

Tournament& Tournament::operator=(const Tournament& other) {
  if (this == &other) return *this;
  // Takes both mutexes without deadlock even when two threads assign in opposite directions.
  std::scoped_lock guard(mutex_, other.mutex_);
  static_cast<TournamentFields&>(*this) = other;
  return *this;
}

Tournament Tournament::snapshot() const { return Tournament(*this); }

// ---- lookups ----

Team Tournament::get_team(const std::string& team_id) const {
  auto guard = lock();
  return team_record(team_id);
}

const Team& Tournament::team_record(const std::string& team_id) const {
  // The placeholder is answered from its own field, so its id resolves even when the team map has
  // no entry for it.
  if (team_id == PLACEHOLDER_ID) return placeholder_team;
  const Team* team = teams.find(team_id);
  if (!team) throw ResourceNotFound("team", team_id);
  return *team;
}

Team Tournament::get_placeholder_team() const {
  auto guard = lock();
  return placeholder_team;
}

OrderedMap<std::string, Team> Tournament::get_all_teams() const {
  auto guard = lock();
  return teams;
}

std::vector<Team> Tournament::get_teams_from_ids(const std::vector<std::string>& team_ids) const {
  auto guard = lock();
  std::vector<Team> result;
  result.reserve(team_ids.size());
  for (const std::string& team_id : team_ids) result.push_back(get_team(team_id));
  return result;
}

Match Tournament::get_match(const std::string& match_id) const {
  auto guard = lock();
  return match_record(match_id);
}

const Match& Tournament::match_record(const std::string& match_id) const {
  const Match* match = matches.find(match_id);
  if (!match) throw ResourceNotFound("match", match_id);
  return *match;
}

OrderedMap<std::string, Match> Tournament::get_all_matches() const {
  auto guard = lock();
  return matches;
}

std::vector<std::string> Tournament::get_schedule() const {
  auto guard = lock();
  return schedule;
}

std::vector<Team> Tournament::get_teams_from_match_id(const std::string& match_id) const {
  auto guard = lock();
  const Match* match = matches.find(match_id);
  if (!match) throw ResourceNotFound("match", match_id);
  return get_teams_from_ids(match->teams);
}

std::string Tournament::get_match_id_from_scheduleid(long long scheduleid) const {
  auto guard = lock();
  // With 3 scheduled matches, 0 to 2 are valid and 3 throws. An empty schedule refuses 0 too, so
  // asking for the current match then throws.
  if (scheduleid < 0 || scheduleid >= static_cast<long long>(schedule.size())) throw ScheduleError(scheduleid);
  return schedule[static_cast<std::size_t>(scheduleid)];
}

long long Tournament::get_scheduleid_from_match_id(const std::string& match_id) const {
  auto guard = lock();
  const auto found = std::find(schedule.begin(), schedule.end(), match_id);
  if (found == schedule.end()) throw MatchNotInSchedule(match_id);
  return found - schedule.begin();
}

Match Tournament::get_match_from_scheduleid(long long scheduleid) const {
  auto guard = lock();
  return get_match(get_match_id_from_scheduleid(scheduleid));
}

std::vector<Team> Tournament::get_teams_from_scheduleid(long long scheduleid) const {
  auto guard = lock();
  return get_teams_from_match_id(get_match_id_from_scheduleid(scheduleid));
}

Match Tournament::get_current_match() const {
  auto guard = lock();
  return get_match_from_scheduleid(current_match);
}

long long Tournament::get_current_match_scheduleid() const {
  auto guard = lock();
  return current_match;
}

int Tournament::get_default_best_of() const {
  auto guard = lock();
  return default_best_of;
}

// ---- changes ----

std::string Tournament::add_team(Team team) {
  auto guard = lock();
  if (team.id.empty()) team.id = new_uuid_v4();
  // Copied before the move, since the record's own id leaves with it.
  const std::string id = team.id;
  teams.set(id, std::move(team));
  return id;
}

void Tournament::edit_team(const Team& team) {
  auto guard = lock();
  teams.set(team.id, team);
  if (team.id != PLACEHOLDER_ID) return;
  // Lookups of the placeholder id read this field, not the map, so both must change together.
  placeholder_team = team;
  if (placeholder_is_default) default_placeholder_team = team;
}

void Tournament::delete_team(const std::string& team_id) {
  auto guard = lock();
  if (!teams.contains(team_id)) throw ResourceNotFound("team", team_id);
  // Walks from the end so that a deletion shifts only positions already visited: with hits at 1
  // and 3 of 4, removing 3 leaves 1 in place. Testing before the decrement lets an empty schedule
  // skip the loop.
  for (std::size_t position = schedule.size(); position-- > 0;) {
    const Match* match = matches.find(schedule[position]);
    if (!match) continue;
    const auto& sides = match->teams;
    if (std::find(sides.begin(), sides.end(), team_id) != sides.end()) delete_match_at(position);
  }
  teams.erase(team_id);
}

void Tournament::add_match(const Match& match) {
  auto guard = lock();
  matches.set(match.id, match);
  schedule.push_back(match.id);
  if (schedule.size() != matches.size()) throw MatchScheduleDesync(matches, schedule);
}

Match& Tournament::stored_match(const std::string& match_id) {
  Match* match = matches.find(match_id);
  if (!match) throw ResourceNotFound("match", match_id);
  return *match;
}

void Tournament::edit_match(const std::string& match_id, const Match& match) {
  auto guard = lock();
  Match& stored = stored_match(match_id);
  // Only the teams and the best-of are taken over; the stored id, scores and progress stay as they
  // are.
  stored.teams = match.teams;
  stored.best_of = match.best_of;
}

void Tournament::delete_match(const std::string& match_id) {
  auto guard = lock();
  delete_match_at(static_cast<std::size_t>(get_scheduleid_from_match_id(match_id)));
}

// `position` must lie inside the schedule. With current_match at 3, deleting position 1 makes it
// 2, while deleting position 3 leaves it at 3.
void Tournament::delete_match_at(std::size_t position) {
  // A copy, because erasing the schedule entry below would invalidate a reference to it.
  const std::string match_id = schedule[position];
  schedule.erase(schedule.begin() + static_cast<std::ptrdiff_t>(position));
  std::erase_if(game_history, [&](const Game& game) { return game.match == match_id; });
  matches.erase(match_id);
  // Keep current_match on the same match; deleting the match in play lets the
  // next one move into its position.
  if (static_cast<long long>(position) < current_match) --current_match;
}

void Tournament::edit_points(const PointsConfig& points) {
  auto guard = lock();
  pts_config = points;
}

void Tournament::set_default_best_of(int best_of) {
  auto guard = lock();
  default_best_of = best_of;
}

void Tournament::clear_matches_and_game_history() {
  auto guard = lock();
  matches.clear();
  schedule.clear();
  game_history.clear();
  current_match = 0;
}

void Tournament::clear_everything() {
  auto guard = lock();
  teams.clear();
  // The placeholder goes back in with the edits made to it. Points settings and the default
  // best-of also survive the clearing.
  teams.set(PLACEHOLDER_ID, placeholder_team);
  mapping.clear();
  bracket_source.reset();
  crew = Crew();
  clear_matches_and_game_history();
}
