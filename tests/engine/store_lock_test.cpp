/*
 * Checks that a snapshot is a full, separate copy of a tournament and that readers on other
 * threads see only whole changes. The check_ functions take one view or snapshot and return an
 * empty string when it agrees with itself, or a text naming the first contradiction. In the long
 * test a reader thread runs them over and over and gathers those texts, while the main thread
 * plays, undoes and swaps matches. The texts are looked at only after the reader has been joined.
 */
#include "engine/tournament.h"
#include "engine_test_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Every field set away from its initial value, so a copy that drops one shows.
Tournament busy_tournament() {
  // A field added to the store needs a value here that differs from its initial one and a line in
  // expect_same_fields; otherwise a copy that loses it goes unnoticed.
  Tournament t;
  add_teams_and_matches(t, {make_match("M1", "A", "B", 3), make_match("M2", "C", "D", 1)});
  // Leaves M1 at 1-1 with two games in the history, so the next game completed on it decides it.
  play(t, {0, 1});
  PointsConfig points;
  points.set("win", 3);
  t.edit_points(points);
  t.set_default_best_of(5);
  t.default_default_best_of = 3;
  t.placeholder_team = make_team(PLACEHOLDER_ID, "Open", "OPN");
  t.default_placeholder_team = t.placeholder_team;
  t.placeholder_is_default = true;
  t.blank_image = "/data/static/empty-graphic.png";
  t.output_folder = "/data/streamlabels/";
  t.base_dir = "/data";
  t.mapping.set("ALP", "A");
  return t;
}

// Compares field by field with EXPECT rather than ASSERT, so one run lists every field that
// differs.
void expect_same_fields(const TournamentFields& a, const TournamentFields& b) {
  EXPECT_EQ(a.teams, b.teams);
  EXPECT_EQ(a.matches, b.matches);
  EXPECT_EQ(a.schedule, b.schedule);
  EXPECT_EQ(a.current_match, b.current_match);
  EXPECT_EQ(a.game_history, b.game_history);
  EXPECT_EQ(a.pts_config, b.pts_config);
  EXPECT_EQ(a.default_pts_config, b.default_pts_config);
  EXPECT_EQ(a.default_best_of, b.default_best_of);
  EXPECT_EQ(a.default_default_best_of, b.default_default_best_of);
  EXPECT_EQ(a.placeholder_team, b.placeholder_team);
  EXPECT_EQ(a.default_placeholder_team, b.default_placeholder_team);
  EXPECT_EQ(a.placeholder_is_default, b.placeholder_is_default);
  EXPECT_EQ(a.blank_image, b.blank_image);
  EXPECT_EQ(a.output_folder, b.output_folder);
  EXPECT_EQ(a.base_dir, b.base_dir);
  EXPECT_EQ(a.mapping, b.mapping);
}

std::pair<int, int> parse_scores(const std::string& text) {
  std::istringstream in(text);
  int first = -1, second = -1;
  char dash = 0;
  in >> first >> dash >> second;
  return {first, second};
}

// Best-of-3 matches only, default points rule: what a consistent view must show.
std::string check_schedule_standings(const Json& view) {
  int finished = 0;
  // The stage only moves forward. It may jump from 0 to 2, since between matches none is in
  // progress.
  int stage = 0;  // 0 finished run, 1 after the match in progress, 2 not started run
  for (const Json& entry : view["schedule"]) {
    const std::string status = entry["status"];
    const auto [a, b] = parse_scores(entry["scores"]);
    if (status == "Finished") {
      if (stage != 0) return "finished match after an unfinished one";
      // Allows 2-0, 2-1 and their mirrors; 2-2 or 3-1 cannot come from a best of 3.
      if (std::max(a, b) != 2 || a == b) return "finished at " + std::string(entry["scores"]);
      const std::string teams = entry["teams"];
      // " vs " is 4 characters long. In "Alpha vs Bravo" it is found at 5, so the first name is
      // the 5 characters before it and the second starts at 9.
      const std::string winner_name = a > b ? teams.substr(0, teams.find(" vs ")) : teams.substr(teams.find(" vs ") + 4);
      if (entry["winner"] != winner_name) return "wrong winner " + std::string(entry["winner"]);
      ++finished;
    } else if (status == "In Progress") {
      if (stage != 0) return "second match in progress";
      stage = 1;
      if (std::max(a, b) >= 2 || a + b == 0 || entry["winner"] != "") return "in progress at " + std::string(entry["scores"]);
    } else if (status == "Not Started") {
      stage = 2;
      if (a != 0 || b != 0 || entry["winner"] != "") return "not started at " + std::string(entry["scores"]);
    } else {
      return "unknown status " + status;
    }
  }
  int points = 0;
  // Starts above any total the test can reach, so the first row passes.
  int previous = 1 << 30;
  for (const Json& standing : view["standings"]) {
    const int value = standing["points"];
    if (value > previous) return "standings out of order";
    previous = value;
    points += value;
  }
  if (points != finished) return "standings give " + std::to_string(points) + " points for " +
                                 std::to_string(finished) + " finished matches";
  return "";
}

std::string check_current_match(const Json& view) {
  const Json& match = view["match"];
  // An empty view counts as a failure because the store under test has matches at all times, and
  // the view still shows the last one when all are done.
  if (match.empty() || view["teams"].size() != 2) return "no current match";
  for (int side = 0; side < 2; ++side) {
    if (view["teams"][side]["id"] != match["teams"][side]) return "teams do not belong to the match";
  }
  const int a = match["scores"][0], b = match["scores"][1];
  const bool finished = match["finished"], in_progress = match["in_progress"];
  const int winner = match["winner"];
  if (finished) {
    if (in_progress || std::max(a, b) != 2 || winner != (a > b ? 0 : 1)) return "bad finished match " + match.dump();
  } else if (std::max(a, b) >= 2 || in_progress != (a + b > 0) || winner != 2) {
    return "bad open match " + match.dump();
  }
  return "";
}

std::string check_snapshot(const Tournament& snapshot) {
  if (snapshot.current_match != first_unfinished_position(snapshot)) return "current_match off the first unfinished";
  std::size_t games = 0;
  // Every completed game adds one to a score and one entry to the history, so both totals must
  // agree. A copy taken halfway through an undo would be off by one.
  for (const auto& [id, match] : snapshot.matches) games += match.scores[0] + match.scores[1];
  if (games != snapshot.game_history.size()) return "scores and history disagree";
  return "";
}

}  // namespace

TEST(Snapshot, IsACompleteIndependentCopy) {
  Tournament t = busy_tournament();
  Tournament snapshot = t.snapshot();
  expect_same_fields(snapshot, t);

  const Tournament before = t.snapshot();
  t.game_complete(0);
  t.add_team(make_team("E", "Echo"));
  t.mapping.set("ECH", "E");
  expect_same_fields(snapshot, before);

  // Now the other direction: changes to the copy must not reach the original. The history there
  // holds 3 games, two from busy_tournament and one completed above.
  snapshot.undo();
  snapshot.edit_team(make_team("A", "Changed"));
  EXPECT_EQ(t.get_team("A").name, "Alpha");
  EXPECT_EQ(t.game_history.size(), 3u);

  Tournament assigned;
  assigned = t;
  expect_same_fields(assigned, t);
}

TEST(StoreLock, ReadersOnOtherThreadsWaitForAHeldLock) {
  // A reader that did not take the store lock would finish while the GUI thread
  // holds it, and could see the change half made.
  const std::vector<std::pair<std::string, std::function<void(const Tournament&)>>> readers = {
      {"snapshot", [](const Tournament& t) { t.snapshot(); }},
      {"get_schedule_standings_json", [](const Tournament& t) { t.get_schedule_standings_json(); }},
      {"get_current_match_data_json", [](const Tournament& t) { t.get_current_match_data_json(); }},
      {"get_standings", [](const Tournament& t) { t.get_standings(); }},
      {"get_all_teams", [](const Tournament& t) { t.get_all_teams(); }},
  };
  for (const auto& [label, read] : readers) {
    Tournament t;
    add_teams_and_matches(t, {make_match("M1", "A", "B", 3)});
    std::atomic<bool> done{false};
    // Declared outside the block so that join runs after the lock is released. Joining while it is
    // held would deadlock, as the reader is waiting for it.
    std::thread reader;
    {
      auto held = t.lock();
      // The init capture copies the function, since C++17 does not let a lambda capture a
      // structured binding directly.
      reader = std::thread([&, read = read] {
        read(t);
        done = true;
      });
      // Gives a reader that ignores the lock time to finish. If the thread starts late, done is
      // still false, so a slow machine does not cause a failure here.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      EXPECT_FALSE(done) << label << " did not wait for the store lock";
      t.game_complete(0);  // the holder may still change the store (the lock is re-entrant)
    }
    reader.join();
    EXPECT_TRUE(done) << label;
  }
}

TEST(StoreLock, ReaderThreadAlwaysSeesAConsistentTournament) {
  Tournament t;
  std::vector<Match> matches;
  for (int i = 0; i < 6; ++i) {
    // Neighbouring matches have different teams, C and D at even positions and A and B at odd
    // ones, so teams taken from the wrong match show up.
    matches.push_back(make_match("M" + std::to_string(i), i % 2 ? "A" : "C", i % 2 ? "B" : "D", 3));
  }
  add_teams_and_matches(t, matches);

  std::atomic<bool> stop{false};
  std::atomic<long long> reads{0};
  std::vector<std::string> failures;  // the reader's own until joined
  std::thread reader([&] {
    while (!stop) {
      // Each of the three reads is checked on its own, because the store may change between them.
      for (const std::string& failure :
           {check_schedule_standings(t.get_schedule_standings_json()),
            check_current_match(t.get_current_match_data_json()), check_snapshot(t.snapshot())}) {
        if (!failure.empty() && failures.size() < 10) failures.push_back(failure);
      }
      ++reads;
    }
  });

  // Keep changing the store until the reader has looked often enough, however the
  // two threads happen to be scheduled.
  std::mt19937 random(7);
  // Runs at least 4000 steps, then goes on until there are 2000 reads. The upper bound ends the
  // loop if the reader hardly gets to run, and the check on reads then fails.
  for (long long step = 0; step < 4000 || (reads < 2000 && step < 50'000'000); ++step) {
    // These reads take no lock here; they rely on this thread being the only one that changes the
    // store.
    const bool all_done = t.current_match == static_cast<long long>(t.schedule.size());
    // With every match done there is nothing left to play, so an undo is forced. Otherwise about
    // one step in three is an undo, which lets the schedule fill up and be taken back repeatedly.
    if (!t.game_history.empty() && (all_done || random() % 3 == 0)) {
      t.undo();
    } else {
      t.game_complete(static_cast<int>(random() % 2));
    }
    if (step % 50 == 0 && t.current_match >= 2) t.swap_matches(0, 1);  // both finished: history rewrite
  }
  stop = true;
  reader.join();

  EXPECT_GE(reads, 2000);
  // The message is evaluated only when the check fails, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(failures.empty()) << failures.front();
}
