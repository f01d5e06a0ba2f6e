#include <gtest/gtest.h>

#include <map>
#include <string>

#include "label_folder_fixture.h"

namespace {

const std::string golden_picks = ZENTREL_SOURCE_DIR "/tests/stream/golden/picks/";

// A best-of-3 in play at 1-1 after a veto: Alpha (with a roster) against
// Bravo (with one), the pool's first map with a picture.
class PickLabels : public LabelFolderTest {
 protected:
  void SetUp() override {
    LabelFolderTest::SetUp();
    const std::string alpha = add_team("Alpha", "ALP");
    const std::string bravo = add_team("Bravo", "BRV");
    for (const auto& [id, players] :
         {std::pair{alpha, std::vector<Player>{{"Ana", "she/her", ""}, {"Bo", "", ""}}},
          std::pair{bravo, std::vector<Player>{{"Cy", "they/them", ""}}}}) {
      Team team = tournament.get_team(id);
      team.players = players;
      tournament.edit_team(team);
    }
    match = add_match(alpha, bravo, 3);
    add_match(bravo, alpha, 1);
    PickPool pool;
    pool.called = "Map";
    pool.picks = {{"Dust", write_source("dust.png", "dust picture")}, {"Nuke", ""}, {"Mirage", ""}, {"Inferno", ""}};
    tournament.set_pick_settings(pool, "ban, pick, pick, decider");
  }
  std::string match;
};

TEST_F(PickLabels, GameVetoAndRosterFilesMatchTheGoldenFolder) {
  tournament.add_veto_step(match, 1, "Inferno");
  tournament.add_veto_step(match, 0, "Nuke");
  tournament.add_veto_step(match, 1, "Mirage");
  record_games({0, 1});  // Nuke to Alpha, Mirage to Bravo
  tournament.set_game_pick(match, "Dust");  // game 3 set by hand before the decider
  write_to_stream(tournament, label_writer);
  const auto expected = read_folder(golden_picks);
  ASSERT_EQ(expected.size(), 7u);
  for (const auto& [name, bytes] : expected) EXPECT_EQ(label(name), bytes) << name;
}

TEST_F(PickLabels, SidesFollowTheSwapAndTheNextStepIsNamed) {
  tournament.add_veto_step(match, 1, "Inferno");
  write_to_stream(tournament, label_writer, true);
  EXPECT_EQ(label("current-match-blue-players.txt"), "Cy (they/them)\n");
  EXPECT_EQ(label("current-match-red-players.txt"), "Ana (she/her)\nBo\n");
  EXPECT_EQ(label("current-match-veto.txt"), "BRV bans Inferno\nPick\nPick\nDecider\n");
  EXPECT_EQ(label("current-match-veto-next.txt"), "Pick\n");
  EXPECT_EQ(label("current-game-pick.txt"), "");
  EXPECT_EQ(label("current-game-pick.png"), blank_bytes);
}

// A tournament without picks or rosters gets none of these files (the worked
// example's golden folder holds it to every other file).
TEST_F(LabelFolderTest, NoPickOrPlayerFilesWithoutPicksOrRosters) {
  add_match(add_team("Alpha", "ALP"), add_team("Bravo", "BRV"));
  write_to_stream(tournament, label_writer);
  for (const char* name : {"current-game-pick.txt", "current-match-picks.txt", "current-match-veto.txt",
                           "current-match-blue-players.txt"}) {
    EXPECT_FALSE(has_label(name)) << name;
  }
}

}  // namespace
