/*
 * Exercises how a Tournament records games and derives results from them. A completed game is
 * added to the history and counted for the match at current_match; undo drops the last game and
 * replays the rest, and a swap reorders schedule and history together. The rule behind most checks
 * is that current_match is the position of the first unfinished match, or the schedule length once
 * all are done. Match states are compared as text such as "1-1 in progress w2", where winner 0 or
 * 1 is a side, 2 means none yet and 3 a tie. Refused operations are checked against a snapshot
 * taken beforehand.
 */
#include "engine/errors.h"
#include "engine/tournament.h"
#include "engine_test_helpers.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Everything a results operation may change, to prove that a refused one did not.
struct ResultsState {
  OrderedMap<std::string, Match> matches;
  std::vector<std::string> schedule;
  std::vector<Game> game_history;
  long long current_match;

  // Takes copies, so later operations on the tournament leave the snapshot as it was. Being
  // explicit, it does not let a Tournament turn into a snapshot unnoticed in a comparison.
  explicit ResultsState(const Tournament& t)
      : matches(t.matches), schedule(t.schedule), game_history(t.game_history), current_match(t.current_match) {}
  // Compares member by member, so a member added to the struct is covered without further work.
  bool operator==(const ResultsState&) const = default;
};

// Schedule A, B, C, all best-of 3, with a tagged history: A 2-0 (tags 1, 2),
// B 1-2 (tags 3, 4, 5), optionally C 2-0 (tags 6, 7); replayed into the matches.
Tournament tagged_finished(bool finish_c) {
  Tournament t;
  add_teams_and_matches(t, {make_match("A", "A", "B", 3), make_match("B", "C", "D", 3), make_match("C", "A", "C", 3)});
  // The history is assigned directly instead of being played, because game_complete takes only a
  // side and could not attach the tags. The tags let a test follow single games when the history
  // is reordered.
  t.game_history = {tagged_game("A", 0, 1), tagged_game("A", 0, 2), tagged_game("B", 1, 3), tagged_game("B", 0, 4),
                    tagged_game("B", 1, 5)};
  if (finish_c) {
    t.game_history.push_back(tagged_game("C", 0, 6));
    t.game_history.push_back(tagged_game("C", 0, 7));
  }
  // Until this replay the matches know nothing of the games assigned above. Afterwards
  // current_match is 2 with C open, or 3 with C finished.
  t.update_match_scores();
  return t;
}

}  // namespace

// ---------------------------------------------------------------------------
// The four worked examples.

TEST(WorkedExamples, BestOf3FinishedTwoOne) {
  Tournament t;
  add_teams_and_matches(t, {make_match("M1", "A", "B", 3), make_match("M2", "C", "D", 1)});
  t.game_complete(0);
  EXPECT_EQ(describe(t, "M1"), "1-0 in progress w2");
  t.game_complete(1);
  EXPECT_EQ(describe(t, "M1"), "1-1 in progress w2");
  // At 1-1 nobody has the two wins a best-of 3 needs, so the match stays on air and the next game
  // goes to it as well.
  EXPECT_EQ(t.current_match, 0);
  t.game_complete(0);
  EXPECT_EQ(describe(t, "M1"), "2-1 finished w0");
  EXPECT_EQ(t.current_match, 1);
  EXPECT_EQ(describe(t, "M2"), "0-0 not started w2");
  std::vector<Game> expected(3);
  // Only the match and the winning side are filled in; the scores of the expected games stay at
  // their default 0-0.
  for (std::size_t i = 0; i < 3; ++i) expected[i].match = "M1";
  expected[0].winner = 0;
  expected[1].winner = 1;
  expected[2].winner = 0;
  EXPECT_EQ(t.game_history, expected);
}

TEST(WorkedExamples, BestOf2TieOneOne) {
  // A best-of 2 ends after its second game whoever wins it. Side 1 takes the first game, so a
  // second game for side 0 makes a tie with winner 3, and one for side 1 makes 0-2.
  for (const auto& [second_side, expected] :
       std::vector<std::pair<int, std::string>>{{0, "1-1 finished w3"}, {1, "0-2 finished w1"}}) {
    Tournament t;
    add_teams_and_matches(t, {make_match("M", "A", "B", 2), make_match("N", "C", "D", 1)});
    t.game_complete(1);
    EXPECT_EQ(describe(t, "M"), "0-1 in progress w2");
    t.game_complete(second_side);
    EXPECT_EQ(describe(t, "M"), expected);
    EXPECT_EQ(t.current_match, 1);
  }
}

TEST(WorkedExamples, UndoAcrossAFinishedMatch) {
  Tournament t;
  add_teams_and_matches(t, {make_match("M1", "A", "B", 3), make_match("M2", "C", "D", 1)});
  // 2-1 finishes M1, so the next game counts for M2, whose best-of 1 it decides at once.
  play(t, {0, 1, 0});
  t.game_complete(1);
  EXPECT_EQ(describe(t, "M2"), "0-1 finished w1");
  EXPECT_EQ(t.current_match, 2);
  play(t, {0, 1});  // every match done: nothing happens
  EXPECT_EQ(t.game_history.size(), 4u);
  EXPECT_EQ(describe(t, "M2"), "0-1 finished w1");

  // Takes back M2's only game, which returns M2 to not started; M1 keeps its three games and its
  // result.
  t.undo();
  EXPECT_EQ(t.game_history.size(), 3u);
  EXPECT_EQ(describe(t, "M1"), "2-1 finished w0");
  EXPECT_EQ(describe(t, "M2"), "0-0 not started w2");
  EXPECT_EQ(t.current_match, 1);

  // The last game left belongs to M1, so undo reaches back over the match boundary, reopens M1 and
  // moves current_match from 1 to 0.
  t.undo();
  EXPECT_EQ(describe(t, "M1"), "1-1 in progress w2");
  EXPECT_EQ(t.current_match, 0);
  t.game_complete(1);
  EXPECT_EQ(describe(t, "M1"), "1-2 finished w1");
}

TEST(WorkedExamples, ReorderingFinishedMatchesRewritesTheHistory) {
  Tournament t = tagged_finished(false);
  ASSERT_EQ(describe(t, "A"), "2-0 finished w0");
  ASSERT_EQ(describe(t, "B"), "1-2 finished w1");
  ASSERT_EQ(t.current_match, 2);

  EXPECT_TRUE(t.swap_matches(1, 0));
  EXPECT_EQ(t.schedule, (std::vector<std::string>{"B", "A", "C"}));
  // The games move as blocks and keep their order inside each match: B's 3, 4, 5 now come before
  // A's 1, 2. The history thus stays in schedule order.
  EXPECT_EQ(history_tags(t), (std::vector<int>{3, 4, 5, 1, 2}));
  EXPECT_EQ(t.current_match, 2);

  const ResultsState before(t);
  // C has not started and A is finished. Matches in different states are refused with false, not
  // with an exception, and nothing moves.
  EXPECT_FALSE(t.swap_matches(2, 1));
  EXPECT_EQ(ResultsState(t), before);

  // Undo goes by the rewritten history, so it removes tag 2 from A although tag 5 of B was the
  // last one entered at first.
  t.undo();
  EXPECT_EQ(history_tags(t), (std::vector<int>{3, 4, 5, 1}));
  EXPECT_EQ(describe(t, "B"), "1-2 finished w1");
  EXPECT_EQ(describe(t, "A"), "1-0 in progress w2");
  EXPECT_EQ(t.current_match, 1);
}

// ---------------------------------------------------------------------------
// Finishing by best-of.

struct SeriesCase {
  // The sides are the winners of the games in playing order, and expected is the match's state as
  // text. A row must not hold more games than its match takes, or the surplus would go to the next
  // match.
  int best_of;
  std::vector<int> sides;
  std::string expected;
};

std::ostream& operator<<(std::ostream& out, const SeriesCase& c) {
  out << "bo" << c.best_of << " sides";
  for (int side : c.sides) out << ' ' << side;
  return out;
}

class SeriesTest : public ::testing::TestWithParam<SeriesCase> {};

TEST_P(SeriesTest, FinishesExactlyWhenTheSeriesIsDecided) {
  const SeriesCase& c = GetParam();
  Tournament t;
  // The second match is there to show that play moves on exactly when the first is decided and
  // that no game spills over into it.
  add_teams_and_matches(t, {make_match("M", "A", "B", c.best_of), make_match("N", "C", "D", 3)});
  for (int side : c.sides) t.game_complete(side);

  EXPECT_EQ(describe(t, "M"), c.expected);
  const bool finished = t.matches.at("M").finished;
  EXPECT_EQ(t.current_match, finished ? 1 : 0);
  EXPECT_EQ(describe(t, "N"), "0-0 not started w2");
  EXPECT_EQ(t.game_history.size(), c.sides.size());
  for (std::size_t i = 0; i < c.sides.size(); ++i) {
    EXPECT_EQ(t.game_history[i].match, "M");
    EXPECT_EQ(t.game_history[i].winner, c.sides[i]);
  }
}

// An odd series ends as soon as one side has best_of / 2 + 1 wins, so 3-0 ends a best-of 5. An
// even series is played to its last game: a best-of 4 at 3-0 is still in progress and ends at 3-1,
// or at 2-2 as a tie.
INSTANTIATE_TEST_SUITE_P(
    BestOf, SeriesTest,
    ::testing::Values(SeriesCase{1, {0}, "1-0 finished w0"}, SeriesCase{1, {1}, "0-1 finished w1"},
                      SeriesCase{2, {0}, "1-0 in progress w2"}, SeriesCase{2, {0, 0}, "2-0 finished w0"},
                      SeriesCase{2, {0, 1}, "1-1 finished w3"}, SeriesCase{3, {0, 0}, "2-0 finished w0"},
                      SeriesCase{3, {0, 1}, "1-1 in progress w2"}, SeriesCase{3, {1, 0, 1}, "1-2 finished w1"},
                      SeriesCase{4, {0, 0, 0}, "3-0 in progress w2"}, SeriesCase{4, {0, 0, 0, 1}, "3-1 finished w0"},
                      SeriesCase{4, {1, 1, 0, 1}, "1-3 finished w1"}, SeriesCase{4, {0, 1, 1, 0}, "2-2 finished w3"},
                      SeriesCase{5, {1, 1, 1}, "0-3 finished w1"}, SeriesCase{5, {0, 1, 0, 1}, "2-2 in progress w2"},
                      SeriesCase{5, {0, 1, 0, 1, 1}, "2-3 finished w1"}),
    [](const auto& info) {
      // Strings the sides together as digits, so a best-of 3 with sides 1, 0, 1 is named
      // "bo3_sides_101".
      std::string name = "bo" + std::to_string(info.param.best_of) + "_sides_";
      for (int side : info.param.sides) name += std::to_string(side);
      return name;
    });

// A loaded file may hold any int as best-of or score: the finish rule never
// wraps around, whatever a game is recorded on.
TEST(FinishTest, BestOfsAndScoresAtTheEdgesOfIntNeverWrap) {
  const int top = std::numeric_limits<int>::max();
  struct Case {
    const char* label;
    int best_of;
    std::array<int, 2> scores;  // before the game, with the match in play
    std::string expected;       // after a game for side 0
  };
  // The largest int is odd, so the longest series needs 2147483647 / 2 + 1 = 1073741824 wins, and
  // top / 2 is one short of that. A score already at the top stays there instead of wrapping to a
  // negative number. The lowest best-of counts as decided after one game.
  const std::vector<Case> cases{
      {"longest series, first game", top, {0, 0}, "1-0 in progress w2"},
      {"longest series, the deciding game", top, {top / 2, 0}, "1073741824-0 finished w0"},
      {"a score at the top of int", top, {top, 0}, "2147483647-0 finished w0"},
      {"lowest best-of", std::numeric_limits<int>::min(), {0, 0}, "1-0 finished w0"},
  };
  for (const Case& c : cases) {
    Tournament t;
    add_teams_and_matches(t, {make_match("M", "A", "B", c.best_of), make_match("N", "C", "D", 3)});
    Match& match = t.matches.at("M");
    match.scores = c.scores;
    // Scores other than 0-0 mean that games were already played, so the flag is set to match. The
    // state is written straight into the match, with no games in the history behind it.
    match.in_progress = c.scores != std::array<int, 2>{0, 0};
    t.game_complete(0);
    EXPECT_EQ(describe(t, "M"), c.expected) << c.label;
  }
}

// ---------------------------------------------------------------------------
// Recording and applying games.

TEST(GameComplete, DoesNothingWhenEveryMatchIsDone) {
  // With no matches the schedule length is 0, so current_match 0 already means that everything is
  // done.
  Tournament empty;
  empty.game_complete(0);
  EXPECT_TRUE(empty.game_history.empty());
  EXPECT_EQ(empty.current_match, 0);

  Tournament t;
  add_teams_and_matches(t, {make_match("M", "A", "B", 1)});
  t.game_complete(0);
  const ResultsState done(t);
  t.game_complete(1);
  EXPECT_EQ(ResultsState(t), done);
}

TEST(GameComplete, PlaysEachMatchInScheduleOrder) {
  Tournament t;
  add_teams_and_matches(t, {make_match("M1", "A", "B", 1), make_match("M2", "666", "C", 1),
                            make_match("M3", "C", "D", 3)});
  // Each best-of 1 takes one game and passes play on, so the three games land in three different
  // matches.
  play(t, {1, 0, 0});  // the placeholder on a side does not stop the store
  EXPECT_EQ(describe(t, "M1"), "0-1 finished w1");
  EXPECT_EQ(describe(t, "M2"), "1-0 finished w0");
  EXPECT_EQ(describe(t, "M3"), "1-0 in progress w2");
  EXPECT_EQ(history_match_ids(t), (std::vector<std::string>{"M1", "M2", "M3"}));
  EXPECT_EQ(t.current_match, 2);
}

TEST(ProcessGame, AppliesWithoutRecordingAndRefusesInvalidPositions) {
  Tournament t;
  add_teams_and_matches(t, {make_match("M1", "A", "B", 3), make_match("M2", "C", "D", 1)});
  // The position is given by the caller, so M2 gets its result while M1 is still open. The history
  // stays empty, because recording is left to game_complete.
  t.process_game(1, 1);
  EXPECT_EQ(describe(t, "M2"), "0-1 finished w1");
  EXPECT_TRUE(t.game_history.empty());

  const ResultsState before(t);
  // With two matches the valid positions are 0 and 1; 2 is the first one past the end.
  for (long long position : {-1LL, 2LL, 100LL}) {
    EXPECT_THROW(t.process_game(position, 0), ScheduleError) << position;
    EXPECT_EQ(ResultsState(t), before) << position;
  }
}

TEST(FinishTest, LoweredBestOfFinishesAMatchInPlayAtItsNextGame) {
  // bo5 at 2-0 edited to bo1: the next game must finish it, not leave it on air for ever.
  for (int side : {0, 1}) {
    Tournament t;
    add_teams_and_matches(t, {make_match("M1", "A", "B", 5), make_match("M2", "C", "D", 1)});
    play(t, {0, 0});
    // A copy is changed and handed back through edit_match. The edit alone does not judge the
    // result again, so the match stays in progress at 2-0 until its next game.
    Match lowered = t.get_match("M1");
    lowered.best_of = 1;
    t.edit_match("M1", lowered);
    ASSERT_EQ(describe(t, "M1"), "2-0 in progress w2");

    t.game_complete(side);
    // The winner is the side that is ahead, not the one that took the last game: at 2-1 side 0
    // wins although side 1 scored.
    EXPECT_EQ(describe(t, "M1"), side == 0 ? "3-0 finished w0" : "2-1 finished w0");
    EXPECT_EQ(t.current_match, 1);
  }
}

// ---------------------------------------------------------------------------
// Undo and replay.

TEST(Undo, ReopensTheMatchThatTheLastGameFinished) {
  Tournament t;
  add_teams_and_matches(t, {make_match("M1", "A", "B", 3), make_match("M2", "C", "D", 3)});
  // Two wins for side 1 finish M1 at 0-2, so the undo has to clear the finished flag and the
  // winner as well as one point.
  play(t, {1, 1});
  ASSERT_EQ(t.current_match, 1);
  t.undo();
  EXPECT_EQ(describe(t, "M1"), "0-1 in progress w2");
  EXPECT_EQ(t.current_match, 0);
}

TEST(Undo, OfTheOnlyGameMakesTheMatchNotStarted) {
  Tournament t;
  add_teams_and_matches(t, {make_match("M1", "A", "B", 1), make_match("M2", "C", "D", 3)});
  play(t, {0, 1});
  t.undo();
  EXPECT_EQ(describe(t, "M2"), "0-0 not started w2");
  EXPECT_EQ(describe(t, "M1"), "1-0 finished w0");
  EXPECT_EQ(t.current_match, 1);
}

TEST(Undo, EmptyHistoryFailsAndChangesNothing) {
  // Results that came without a history (a hand-made state) must survive a stray undo.
  Tournament t;
  add_teams_and_matches(t, {make_match("M1", "A", "B", 1), make_match("M2", "C", "D", 1)});
  Match& first = t.matches.at("M1");
  // Replaying the empty history would reset this result to 0-0, so undo has to refuse before it
  // touches any match.
  first.scores = {1, 0};
  first.finished = true;
  first.winner = 0;
  t.current_match = 1;
  const ResultsState before(t);
  try {
    t.undo();
    FAIL() << "undo of nothing succeeded";
  } catch (const NothingToUndo& error) {
    EXPECT_EQ(error.message(), "There is no game to undo.");
    EXPECT_EQ(error.kind(), "NothingToUndo");
  }
  EXPECT_EQ(ResultsState(t), before);
}

TEST(Replay, RebuildsEveryMatchFromTheHistory) {
  Tournament t;
  add_teams_and_matches(t, {make_match("M1", "A", "B", 3), make_match("M2", "C", "D", 3)});
  // Three games finish M1 at 1-2 and the fourth opens M2 at 1-0, so the replay must restore a
  // finished match as well as one in play.
  play(t, {0, 1, 1, 0});
  const ResultsState played(t);
  // Scramble the derived state; the replay must rebuild it from the games alone.
  for (auto& [id, match] : t.matches) {
    match.scores = {7, 7};
    match.finished = true;
    match.winner = 1;
  }
  // Position 2 is the schedule length and would mean that everything is done; the replay has to
  // bring it back to 1.
  t.current_match = 2;
  t.update_match_scores();
  EXPECT_EQ(ResultsState(t), played);
  EXPECT_EQ(describe(t, "M1"), "1-2 finished w1");
  EXPECT_EQ(describe(t, "M2"), "1-0 in progress w2");
}

TEST(Replay, StopsAtAGameOfAnUnscheduledMatchKeepingWhatWasReplayed) {
  Tournament t;
  add_teams_and_matches(t, {make_match("M1", "A", "B", 1), make_match("M2", "C", "D", 3)});
  // Games are applied in order up to the first one that cannot be placed. M1 keeps its result, the
  // later game of M2 is not reached, and nothing is rolled back.
  t.game_history = {tagged_game("M1", 1, 1), tagged_game("ghost", 0, 2), tagged_game("M2", 0, 3)};
  try {
    t.update_match_scores();
    FAIL();
  } catch (const MatchNotInSchedule& error) {
    EXPECT_EQ(error.message(), "Match ghost is not in the schedule.");
  }
  EXPECT_EQ(describe(t, "M1"), "0-1 finished w1");
  EXPECT_EQ(describe(t, "M2"), "0-0 not started w2");
  EXPECT_EQ(t.current_match, 1);
}

TEST(Replay, StopsAtAGameWithoutAValidSide) {
  // 2 and 3 are valid winners of a match, for none yet and a tie, but a single game needs side 0
  // or 1. Here too the replay keeps M1's game and does not go on to the valid third one.
  for (int side : {3, 2, -1, 7}) {
    Tournament t;
    add_teams_and_matches(t, {make_match("M1", "A", "B", 1), make_match("M2", "C", "D", 3)});
    t.game_history = {tagged_game("M1", 0, 1), tagged_game("M2", side, 2), tagged_game("M2", 0, 3)};
    EXPECT_THROW(t.update_match_scores(), InvalidGameSide) << side;
    EXPECT_EQ(describe(t, "M1"), "1-0 finished w0") << side;
    EXPECT_EQ(describe(t, "M2"), "0-0 not started w2") << side;
  }
}

// ---------------------------------------------------------------------------
// A game replayed for a match that is already finished.

TEST(ReplaySkip, LoweredBestOfKeepsTheSurplusGameButNeverSkipsAMatch) {
  struct Case {
    std::string label;
    std::vector<int> played;
    bool by_undo;  // replay through undo of the last game, else update_match_scores
  };
  // Both rows arrive at the same history of two M1 games: the first plays just those, the second
  // adds a game for M2 and takes it back by undo.
  for (const Case& c : std::vector<Case>{{"update_match_scores", {0, 0}, false}, {"undo", {0, 0, 1}, true}}) {
    Tournament t;
    add_teams_and_matches(t, {make_match("M1", "A", "B", 3), make_match("M2", "C", "D", 1),
                              make_match("M3", "A", "C", 1)});
    for (int side : c.played) t.game_complete(side);
    Match lowered = t.get_match("M1");
    lowered.best_of = 1;
    t.edit_match("M1", lowered);

    if (c.by_undo) {
      t.undo();
    } else {
      t.update_match_scores();
    }
    // With best-of 1 the first game already decides M1. The second game stays in the history but
    // adds no point, and it does not push current_match past M2.
    EXPECT_EQ(describe(t, "M1"), "1-0 finished w0") << c.label;
    EXPECT_EQ(describe(t, "M2"), "0-0 not started w2") << c.label;
    EXPECT_EQ(t.current_match, 1) << c.label;
    EXPECT_EQ(history_match_ids(t), (std::vector<std::string>{"M1", "M1"})) << c.label;

    t.game_complete(1);  // the operator's next game goes to M2, the match on air
    EXPECT_EQ(describe(t, "M2"), "0-1 finished w1") << c.label;
    EXPECT_EQ(t.current_match, 2) << c.label;
  }
}

TEST(ReplaySkip, RaisedBestOfReopensTheMatchAndPlayReturnsToIt) {
  Tournament t;
  add_teams_and_matches(t, {make_match("M1", "A", "B", 3), make_match("M2", "C", "D", 3),
                            make_match("M3", "A", "C", 3)});
  // M1 ends 2-0, M2 ends 0-2 and M3 stands at 1-0, so the undo below removes M3's only game.
  play(t, {0, 0, 1, 1, 0});
  Match raised = t.get_match("M1");
  raised.best_of = 5;
  t.edit_match("M1", raised);
  t.undo();  // replays M1's two games (now short of its result) and M2's
  EXPECT_EQ(describe(t, "M1"), "2-0 in progress w2");
  EXPECT_EQ(describe(t, "M2"), "0-2 finished w1");
  // Best-of 5 needs three wins, so M1 is open again at 2-0. M2's games still count for M2 although
  // an earlier match is unfinished, and play goes back to position 0.
  EXPECT_EQ(t.current_match, first_unfinished_position(t));
  EXPECT_EQ(t.current_match, 0);
}

TEST(ReplaySkip, CurrentMatchIsTheFirstUnfinishedAfterEveryReplay) {
  // Random play with best-of edits, swaps and undos: after every step
  // current_match is on the first unfinished match, so no match is skipped or
  // played twice.
  std::mt19937 random(20240611);
  Tournament t;
  std::vector<Match> matches;
  for (int i = 0; i < 6; ++i) {
    // Gives best-of 1, 2, 3, 4, 5 and 1 again, so odd and even series are mixed.
    matches.push_back(make_match("M" + std::to_string(i), i % 2 ? "A" : "C", i % 2 ? "B" : "D", 1 + i % 5));
  }
  add_teams_and_matches(t, matches);
  for (int step = 0; step < 3000; ++step) {
    // Half of the steps play a game. 5 and 6 undo, or fall through to the best-of edit while the
    // history is empty; 7 edits, 8 swaps neighbours and 9 replays. The seed is fixed, so a failing
    // step comes back at the same number.
    const int action = static_cast<int>(random() % 10);
    if (action < 5) {
      t.game_complete(static_cast<int>(random() % 2));
    } else if (action < 7 && !t.game_history.empty()) {
      t.undo();
    } else if (action < 8) {
      const std::string id = t.schedule[random() % t.schedule.size()];
      Match edit = t.get_match(id);
      edit.best_of = 1 + static_cast<int>(random() % 5);
      t.edit_match(id, edit);
    } else if (action < 9) {
      // Stops one short of the last position so that p + 1 is valid. The answer is ignored, as a
      // refusal for matches in different states is a normal outcome here.
      const long long p = static_cast<long long>(random() % (t.schedule.size() - 1));
      t.swap_matches(p, p + 1);
    } else {
      t.update_match_scores();
    }
    ASSERT_EQ(t.current_match, first_unfinished_position(t)) << "step " << step << " action " << action;
    for (const auto& [id, match] : t.matches) ASSERT_FALSE(match.finished && match.in_progress) << id;
    // Starts over in about one of four steps that end with everything finished. The other steps go
    // on with a completed schedule, so undo, edits and swaps are tried there too.
    if (t.current_match == static_cast<long long>(t.schedule.size()) && random() % 4 == 0) {
      t.clear_matches_and_game_history();
      add_teams_and_matches(t, matches);
    }
  }
}

// ---------------------------------------------------------------------------
// Reordering.

TEST(SwapMatches, RefusesMatchesInDifferentStatesAndChangesNothing) {
  Tournament t;
  add_teams_and_matches(t, {make_match("F", "A", "B", 1), make_match("P", "C", "D", 3), make_match("N", "A", "C", 1)});
  play(t, {0, 1});  // F finished, P in progress, N not started
  const ResultsState before(t);
  for (const auto& [p1, p2] : std::vector<std::pair<long long, long long>>{{0, 1}, {1, 0}, {1, 2}, {0, 2}, {2, 0}}) {
    EXPECT_FALSE(t.swap_matches(p1, p2)) << p1 << "," << p2;
    EXPECT_EQ(ResultsState(t), before) << p1 << "," << p2;
  }
  // Swapping a match with itself succeeds in any state and changes nothing.
  for (long long p : {0LL, 1LL, 2LL}) {
    EXPECT_TRUE(t.swap_matches(p, p));
    EXPECT_EQ(ResultsState(t), before);
  }
  // The pair 3, 3 shows that the range is checked before equal positions are accepted.
  for (const auto& [p1, p2] : std::vector<std::pair<long long, long long>>{{0, 3}, {-1, 0}, {2, -1}, {3, 3}}) {
    EXPECT_THROW(t.swap_matches(p1, p2), ScheduleError) << p1 << "," << p2;
    EXPECT_EQ(ResultsState(t), before);
  }
}

TEST(SwapMatches, SwappingTheMatchInPlayWithTheNextPutsTheNextOnAir) {
  Tournament t;
  add_teams_and_matches(t, {make_match("M1", "A", "B", 1), make_match("M2", "C", "D", 1), make_match("M3", "A", "C", 1)});
  t.game_complete(0);
  ASSERT_EQ(t.current_match, 1);
  // M2 is on air but has no game yet, so it counts as not started, like M3, and the swap is
  // allowed. current_match stays at 1, where M3 now stands.
  EXPECT_TRUE(t.swap_matches(1, 2));
  EXPECT_EQ(t.schedule, (std::vector<std::string>{"M1", "M3", "M2"}));
  EXPECT_EQ(t.current_match, 1);
  EXPECT_EQ(history_match_ids(t), (std::vector<std::string>{"M1"}));
  t.game_complete(1);
  EXPECT_EQ(describe(t, "M3"), "0-1 finished w1");
  EXPECT_EQ(describe(t, "M2"), "0-0 not started w2");
}

TEST(SwapMatches, FarApartFinishedMatchesTradeTheirSlotsOfTheHistory) {
  // Positions in either order: the games of the match now first fill the first slots.
  for (const auto& [p1, p2] : std::vector<std::pair<long long, long long>>{{0, 2}, {2, 0}}) {
    Tournament t = tagged_finished(true);
    ASSERT_EQ(t.current_match, 3);
    EXPECT_TRUE(t.swap_matches(p1, p2));
    EXPECT_EQ(t.schedule, (std::vector<std::string>{"C", "B", "A"}));
    // A and C trade places around B, whose games 3, 4, 5 stay between them.
    EXPECT_EQ(history_tags(t), (std::vector<int>{6, 7, 3, 4, 5, 1, 2}));
    EXPECT_EQ(t.current_match, 3);
    // The history is in schedule order again, so a replay gives the same results.
    const ResultsState swapped(t);
    t.update_match_scores();
    EXPECT_EQ(ResultsState(t), swapped);
  }
}

TEST(SwapMatches, NotStartedMatchesSwapInTheScheduleOnly) {
  Tournament t = tagged_finished(false);
  t.add_match(make_match("D", "B", "D", 1));
  const std::vector<Game> history = t.game_history;
  EXPECT_TRUE(t.swap_matches(3, 2));
  EXPECT_EQ(t.schedule, (std::vector<std::string>{"A", "B", "D", "C"}));
  EXPECT_EQ(t.game_history, history);
  // C and D have no games, so the history needs no change, and the position on air now holds D
  // instead of C.
  EXPECT_EQ(t.current_match, 2);
}
