/*
 * Brings a polled bracket into the tournament without overwriting what was played here. Missing
 * teams are added first, then missing matches, so the pass that follows can look each match up;
 * that pass fills open team slots and either records a result or notes where the two sides
 * disagree. Matches the service no longer lists are noted last. All of it happens on a snapshot,
 * which merge_bracket() puts in place only when something changed; differences alone are returned
 * and leave the store untouched.
 */
#include "app/imports/bracket_merge.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "app/commands/edit_stale_views.h"
#include "engine/tournament.h"
#include "providers/tricode.h"

namespace {

std::string score_text(const std::array<int, 2>& scores) {
  return std::to_string(scores[0]) + "-" + std::to_string(scores[1]);
}

// Made for a single run(), since the result and the two flags only accumulate. It keeps references
// to its arguments, which must outlive it.
class Merge {
 public:
  Merge(Tournament& tournament, const BracketView& view, const std::string& service)
      : tournament_(tournament), view_(view), service_(service) {}

  BracketMerge run() {
    add_new_teams();
    for (const BracketMatch& match : view_.matches) {
      if (!tournament_.matches.contains(match.id)) append(match);
    }
    // The match on air is asked for again each time, because recording a result can move it: when
    // the match on air itself gets its result, the next one takes its place.
    for (const BracketMatch& match : view_.matches) follow(match, match_on_air());
    note_removed();
    // A change to the match on air, or a result recorded, is on air before the merge counts as done.
    if (changed_) {
      merge_.stale = stale_after(Edit::bracket_followed) |
                     (on_air_changed_ ? StaleViews::labels_now : StaleViews::none);
    }
    return merge_;
  }

 private:
  std::string match_on_air() const {
    // A negative position turns into a huge number in the cast, so the one comparison below covers
    // both ends.
    const auto position = static_cast<std::size_t>(tournament_.current_match);
    return position < tournament_.schedule.size() ? tournament_.schedule[position] : std::string();
  }

  // The service's team id, or the placeholder for one the tournament does not know.
  std::string known(const std::string& team_id) const {
    return team_id != PLACEHOLDER_ID && tournament_.teams.contains(team_id) ? team_id : PLACEHOLDER_ID;
  }

  std::string name_of(const std::string& team_id) const {
    if (team_id == PLACEHOLDER_ID) return tournament_.placeholder_team.get_name();
    const Team* team = tournament_.teams.find(team_id);
    return team ? team->get_name() : team_id;
  }

  std::string teams_text(const std::vector<std::string>& teams) const {
    std::string text;
    for (std::size_t slot = 0; slot < teams.size(); ++slot) text += (slot ? " vs " : "") + name_of(teams[slot]);
    return text;
  }

  std::string match_name(const Match& match) const {
    return teams_text(match.teams) + " (" + service_ + " match " + match.id + ")";
  }

  void note(const Match& match, const std::string& how) {
    merge_.differences.push_back({match.id, match_name(match) + ": " + how});
  }

  void changed(const std::string& what, bool on_air) {
    merge_.changes.push_back(what);
    changed_ = true;
    on_air_changed_ = on_air_changed_ || on_air;
  }

  void add_new_teams() {
    std::vector<std::string> given;
    for (const auto& [id, team] : tournament_.teams) given.push_back(team.tricode);
    for (const auto& [id, offered] : view_.teams) {
      if (id.empty() || id == PLACEHOLDER_ID || tournament_.teams.contains(id)) continue;
      Team team = offered;
      if (!is_tricode_unique(team.tricode, given)) team.tricode = determine_tricode(team.get_name(), given);
      // Each new code joins the list at once, so two teams added by the same poll cannot share
      // one: if both offer ABC, the second gets a code made from its name.
      given.push_back(team.tricode);
      tournament_.mapping.set(team.tricode, team.id);
      tournament_.add_team(team);
      changed("added the team " + team.get_name(), false);
    }
  }

  void append(const BracketMatch& offered) {
    Match match(offered.id);
    for (const std::string& team : offered.teams) match.teams.push_back(known(team));
    // Makes exactly two slots: a match offered with one team gets the placeholder as its second,
    // and teams past the second are dropped.
    match.teams.resize(2, PLACEHOLDER_ID);
    match.best_of = offered.best_of > 0 ? offered.best_of : tournament_.default_best_of;
    tournament_.add_match(match);
    changed("added the match " + match_name(match), false);
  }

  bool has_games(const Match& match) const {
    // One recorded game is enough even when neither flag is set; follow() then only compares the
    // match and leaves its teams and scores alone.
    return match.finished || match.in_progress ||
           std::any_of(tournament_.game_history.begin(), tournament_.game_history.end(),
                       [&](const Game& game) { return game.match == match.id; });
  }

  void follow(const BracketMatch& offered, const std::string& on_air) {
    Match& stored = tournament_.matches.at(offered.id);
    if (has_games(stored)) {
      compare_result(stored, offered);
      return;
    }
    if (stored.teams.size() != 2) return;  // not a match the service could have made
    std::vector<std::string> theirs;
    for (const std::string& team : offered.teams) theirs.push_back(known(team));
    theirs.resize(2, PLACEHOLDER_ID);
    // Both slots are checked before either is filled, so a clash in the second cannot leave the
    // first one changed. Order counts: A vs B against B vs A is a clash, while A vs the
    // placeholder against A vs C passes and takes C.
    for (std::size_t slot = 0; slot < 2; ++slot) {
      const std::string& ours = stored.teams.at(slot);
      if (ours != theirs[slot] && ours != PLACEHOLDER_ID && theirs[slot] != PLACEHOLDER_ID) {
        note(stored, service_ + " has " + teams_text(theirs) + "; the match keeps its teams");
        return;
      }
    }
    for (std::size_t slot = 0; slot < 2; ++slot) {
      if (stored.teams[slot] != PLACEHOLDER_ID || theirs[slot] == PLACEHOLDER_ID) continue;
      stored.teams[slot] = theirs[slot];
      changed("filled in the teams of " + match_name(stored), stored.id == on_air);
    }
    // Worked out after the filling above, so a match can get its last team and its result in the
    // same merge.
    const bool complete = std::none_of(stored.teams.begin(), stored.teams.end(),
                                       [](const std::string& team) { return team == PLACEHOLDER_ID; });
    // A result that would not finish exactly on its last game would give games to the match on air.
    if (offered.result && complete && offered.result->finishes_on_last_game()) {
      record_result(stored.id, *offered.result);
    }
  }

  // An unfinished match is noted as soon as the service has a result, whatever the scores. For a
  // finished one the winner is compared as well, so equal scores with different winners still show
  // up.
  void compare_result(const Match& stored, const BracketMatch& offered) {
    const std::string ours = score_text(stored.scores);
    if (!offered.result) {
      if (stored.finished) note(stored, "Zentrel has " + ours + ", " + service_ + " has no result");
      return;
    }
    const ReplayPlan& theirs = *offered.result;
    if (!stored.finished) {
      note(stored, "Zentrel has " + ours + " so far, " + service_ + " has " + score_text(theirs.games));
    } else if (stored.scores != theirs.games || stored.winner != theirs.winner_side) {
      note(stored, "Zentrel has " + ours + ", " + service_ + " has " + score_text(theirs.games));
    }
  }

  // The match goes where the match on air is, its games are recorded there, and
  // the match on air follows it again. The new games go in front of the match on
  // air's own, so an undo still takes back the operator's last game.
  void record_result(const std::string& match_id, const ReplayPlan& plan) {
    std::vector<std::string>& schedule = tournament_.schedule;
    // With the schedule A, B, C, D and B on air, a result for D takes D out and puts it back at
    // B's position: A, D, B, C. B is remembered as the match that follows.
    const auto found = std::find(schedule.begin(), schedule.end(), match_id);
    const auto from = static_cast<long long>(found - schedule.begin());
    schedule.erase(found);
    // Taking out an earlier match shifts the rest down: with A, B, C and C at position 2, removing
    // A leaves C at position 1.
    if (from < tournament_.current_match) --tournament_.current_match;
    const auto at = static_cast<std::size_t>(tournament_.current_match);
    const std::string following = at < schedule.size() ? schedule[at] : std::string();
    schedule.insert(schedule.begin() + static_cast<std::ptrdiff_t>(at), match_id);
    // Set before the replay, so the games are counted under the service's best-of and not the
    // stored one.
    tournament_.matches.at(match_id).best_of = plan.best_of;

    std::vector<Game>& history = tournament_.game_history;
    const auto recorded_before = static_cast<std::ptrdiff_t>(history.size());
    // The replay is given no match id; it records into the match at the current position, which is
    // why the match was moved there first.
    record_replay(tournament_, plan);
    // Searched only now, because the replay may have reallocated the history and made earlier
    // iterators invalid; the old length is kept as a count for that reason.
    const auto first_on_air = std::find_if(history.begin(), history.begin() + recorded_before,
                                           [&](const Game& game) { return game.match == following; });
    // With a1, a2, b1 recorded, b on air and d1, d2 just added, the history becomes a1, a2, d1,
    // d2, b1. If the following match has no games yet, nothing moves.
    std::rotate(first_on_air, history.begin() + recorded_before, history.end());
    const Match& stored = tournament_.matches.at(match_id);
    changed("recorded the result " + score_text(stored.scores) + " of " + match_name(stored) + ", played off stream",
            true);
  }

  void note_removed() {
    std::unordered_set<std::string> offered;
    for (const BracketMatch& match : view_.matches) offered.insert(match.id);
    for (const std::string& id : tournament_.schedule) {
      // Goes by the schedule, so a match added by hand is noted too when the service does not list
      // its id.
      if (offered.count(id) == 0) note(tournament_.matches.at(id), "not on " + service_ + "; kept");
    }
  }

  Tournament& tournament_;
  const BracketView& view_;
  const std::string& service_;
  BracketMerge merge_;
  bool changed_ = false;
  bool on_air_changed_ = false;
};

// The view with each match under the id the tournament knows it by: a match the
// service renumbered (start.gg's previews once their phase starts) keeps its id.
BracketView under_known_ids(const Tournament& tournament, const BracketView& view) {
  BracketView known = view;
  for (BracketMatch& match : known.matches) {
    // If the tournament holds p1 and the service now sends 900 with p1 as its earlier id, the
    // match becomes p1 again. Otherwise it would be added a second time and p1 noted as gone. A
    // match already stored as 900 keeps that id.
    if (!match.earlier_id.empty() && !tournament.matches.contains(match.id) &&
        tournament.matches.contains(match.earlier_id)) {
      match.id = match.earlier_id;
    }
  }
  return known;
}

}  // namespace

// Built apart and put in place whole, so a merge that fails half way changes nothing.
BracketMerge merge_bracket(Tournament& tournament, const BracketView& view, const std::string& service) {
  // Held from the snapshot to the assignment, so a change made under the lock by another thread
  // cannot fall in between and be lost when the copy is put in place.
  auto guard = tournament.lock();
  Tournament merged = tournament.snapshot();
  const BracketView known = under_known_ids(merged, view);
  BracketMerge merge = Merge(merged, known, service).run();
  if (merge.stale != StaleViews::none) tournament = merged;
  return merge;
}
