/*
 * Runs the results desk directly on a tournament, with no pipeline or label writer behind it. A
 * command changes the tournament or the shared control state and returns the views that are now
 * stale; the tests compare that value and the state left behind. Games are played through the desk
 * or, when only the starting point matters, straight on the tournament with play().
 */
#include "app/commands/results_desk.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/tournament.h"

namespace {

// Alpha-Bravo best-of-3, then Charlie-TBD best-of-1, then Alpha-Charlie best-of-1.
class ResultsDeskTest : public ::testing::Test {
 public:  // the case table prepares through these
  void SetUp() override {
    for (const char* name : {"Alpha", "Bravo", "Charlie"}) ids.push_back(tournament.add_team(Team{"", name, "", 0, "", ""}));
  }
  void add_matches() {
    add_match(ids[0], ids[1], 3);
    add_match(ids[2], PLACEHOLDER_ID, 1);
    add_match(ids[0], ids[2], 1);
  }
  void add_match(const std::string& first, const std::string& second, int best_of) {
    Match match;
    match.teams = {first, second};
    match.best_of = best_of;
    tournament.add_match(match);
  }
  void play(std::initializer_list<int> sides) {
    for (int side : sides) tournament.game_complete(side);
  }

  Tournament tournament;
  ControlState control;
  // Built from references to the two members above, so it has to be declared after them.
  ResultsDesk desk{tournament, control};
  std::vector<std::string> ids;
};

struct AllowedCase {
  const char* name;
  std::function<void(ResultsDeskTest&)> prepare;
  ResultsDesk::WinBlock block;
  bool win, swap, undo;
};

TEST_F(ResultsDeskTest, AnswersWhatIsAllowedInEveryStateOfTheSchedule) {
  using Block = ResultsDesk::WinBlock;
  const std::vector<AllowedCase> cases = {
      {"no match at all", [](ResultsDeskTest&) {}, Block::no_matches, false, false, false},
      {"first match, nothing played", [](ResultsDeskTest& t) { t.add_matches(); }, Block::none, true, true, false},
      {"the placeholder plays",
       [](ResultsDeskTest& t) {
         t.add_matches();
         // Two wins settle the best-of-3, so the current match becomes the one against the
         // placeholder.
         t.play({0, 0});
       },
       Block::placeholder_plays, false, true, true},
      {"every match played",
       [](ResultsDeskTest& t) {
         t.add_matches();
         t.play({0, 0});
         // The placeholder is replaced in the stored match itself; the two best-of-1 matches then
         // take one game each and nothing is left to play.
         t.tournament.matches.at(t.tournament.schedule[1]).teams[1] = t.ids[1];
         t.play({0, 1});
       },
       Block::all_played, false, false, true},
  };
  for (const AllowedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one tournament, so the matches of the case before must go first; the teams
    // and their ids stay.
    tournament.clear_matches_and_game_history();
    c.prepare(*this);
    EXPECT_EQ(desk.win_block(), c.block);
    const CommandsAllowed allowed = desk.allowed();
    EXPECT_EQ(allowed.win, c.win);
    EXPECT_EQ(allowed.swap, c.swap);
    EXPECT_EQ(allowed.undo, c.undo);
  }
}

TEST_F(ResultsDeskTest, OnlyAGameOrUndoThatMovesTheCurrentMatchResetsTheSwap) {
  add_matches();
  EXPECT_EQ(desk.swap_sides(), StaleViews::current_match | StaleViews::labels_now);
  EXPECT_TRUE(control.swapstate) << "the swap is published for the web controller";
  desk.win(1);
  EXPECT_TRUE(desk.swapped()) << "1-0 of a best-of-3 keeps the sides";
  // One game for one side and now two for the other: the score is 2-1, which ends match 0 and
  // moves on to match 1.
  desk.win(0);
  desk.win(0);
  EXPECT_EQ(tournament.current_match, 1);
  EXPECT_FALSE(desk.swapped()) << "the next match starts unswapped";

  desk.swap_sides();
  desk.undo();
  EXPECT_EQ(tournament.current_match, 0);
  EXPECT_FALSE(desk.swapped()) << "undoing the deciding game goes back a match";
  desk.swap_sides();
  // From 1-1 back to 1-0, still in match 0.
  desk.undo();
  EXPECT_TRUE(desk.swapped()) << "an undo inside the match keeps the sides";
}

TEST_F(ResultsDeskTest, EachCommandSaysWhatItChanged) {
  add_matches();
  const StaleViews game = StaleViews::current_match | StaleViews::schedule | StaleViews::standings;
  EXPECT_EQ(desk.win(0), game | StaleViews::labels_now) << "a game is on air before it counts as done";
  EXPECT_EQ(desk.undo(), game | StaleViews::labels) << "an undo writes only when automatic writing is on";
  EXPECT_EQ(desk.undo(), StaleViews::none) << "nothing left to undo";
}

TEST_F(ResultsDeskTest, RefusesAGameAgainstThePlaceholderButRewritesLabelsAfterTheLastMatch) {
  add_matches();
  play({0, 0});
  EXPECT_EQ(desk.win(0), StaleViews::none);
  EXPECT_EQ(tournament.game_history.size(), 2u);

  tournament.matches.at(tournament.schedule[1]).teams[1] = ids[1];
  // One game for each of the two best-of-1 matches, so the history grows from 2 to 4 and the
  // schedule is over.
  play({0, 0});
  EXPECT_TRUE(includes(desk.win(1), StaleViews::labels_now));
  EXPECT_EQ(tournament.game_history.size(), 4u) << "no game after the last match";
}

}  // namespace
