/*
 * Drives the pick and veto routes over HTTP and checks what they leave in the stored tournament
 * and in the JSON for the match view and the overlay. The fixture sets the pool and veto before
 * the server starts, so the first request already meets them. Requests name a screen side, blue or
 * red, while stored steps hold the team's index in the match, or -1 for the decider.
 */
#include <gtest/gtest.h>

#include "web_test_fixture.h"

namespace {

// The sample with a pool of four maps and a default veto of three steps;
// Alpha-Bravo in play.
class PickRoutesTest : public WebServerTest {
 protected:
  void SetUp() override {
    WebServerTest::SetUp();
    ids = build_sample();
    // Four maps against three steps: a ban and a pick still leave two, so the decider must be
    // named in the request.
    service.edit_pick_settings(PickPool{"Map", {{"Dust", ""}, {"Nuke", ""}, {"Mirage", ""}, {"Inferno", ""}}},
                               "ban, pick, decider");
    start_server();
  }
  // Fetches anew on each call; a view taken earlier does not follow later commands.
  Json picks() { return get("/match/current").json()["picks"]; }
  SampleIds ids;
};

struct RouteStep {
  std::string path;
  int status;
  std::string message;  // of a 400
};

TEST_F(PickRoutesTest, PickAndVetoRoutesTakeStepsNamingTheScreensSideAndRefuseWithTheRule) {
  control.swapstate = true;  // blue shows Bravo, the match's second team
  // Order matters, as each request meets the state left by those before it. After Nuke and Mirage,
  // Dust and Inferno remain, so a nameless decider is refused. The undo frees Mirage, which can
  // then be the decider.
  const std::vector<RouteStep> steps = {
      {"/pick?name=Dust", 200, ""},
      {"/pick?name=Dust%0ANuke", 400, "A pick is one line of text."},
      {"/veto/blue?name=Nuke", 200, ""},
      {"/veto/red?name=Nuke", 400, "\"Nuke\" is already banned or picked in this veto."},
      {"/veto/red?name=Cache", 400, "\"Cache\" is not in the pick pool."},
      {"/veto/red?name=%20Mirage%20", 200, ""},
      {"/veto/decider", 400, "Name the decider: the pick pool does not leave exactly one."},
      {"/veto/undo", 200, ""},
      {"/veto/red?name=Inferno", 200, ""},
      {"/veto/decider?name=Mirage", 200, ""},
      {"/veto/blue?name=Dust", 400, "The veto is complete."},
  };
  for (const RouteStep& step : steps) {
    SCOPED_TRACE(step.path);
    const HttpReply reply = get(step.path);
    ASSERT_EQ(reply.error, "");
    EXPECT_EQ(reply.status, step.status);
    if (step.status == 400) {
      EXPECT_EQ(reply.json()["message"], step.message);
    }
  }
  const Match match = tournament.get_match(ids.match1);
  EXPECT_EQ(match.pick, "Dust");
  // Blue's ban is stored as 1 because of the swap; refused and undone steps leave no entry.
  EXPECT_EQ(match.veto_steps, (std::vector<VetoStep>{{1, "Nuke"}, {0, "Inferno"}, {-1, "Mirage"}}));

  // The match's view and the overlays' show the same picks, each by its sides.
  const Json view = picks();
  EXPECT_EQ(view["called"], "Map");
  // The pick set by /pick goes ahead of Inferno, the veto's own first pick.
  EXPECT_EQ(view["next"], "Dust");
  EXPECT_EQ(view["veto"]["complete"], true);
  EXPECT_EQ(view["veto"]["steps"][0]["side"], 1);
  const Json board = get("/overlay/state").json()["scoreboard"];
  EXPECT_EQ(board["pick"], "Dust");
  EXPECT_EQ(board["pick_called"], "Map");
  EXPECT_EQ(board["veto"]["steps"][0], (Json{{"number", 1}, {"action", "ban"}, {"side", "blue"}, {"choice", "Nuke"},
                                              {"taken", true}, {"next", false}, {"team", "BRV"}}));
  EXPECT_EQ(board["veto"]["steps"][2]["side"], nullptr);
}

TEST_F(PickRoutesTest, AGamePlayedShowsWithItsPickAndTheNextComesFromTheVeto) {
  ASSERT_EQ(get("/veto/blue?name=Nuke").status, 200);
  ASSERT_EQ(get("/veto/red?name=Mirage").status, 200);
  ASSERT_EQ(get("/veto/decider?name=Dust").status, 200);
  ASSERT_EQ(get("/win/red").status, 200);
  const Json view = picks();
  // The ban of Nuke is passed over: game 1 takes Mirage, and the decider Dust follows.
  EXPECT_EQ(view["games"], Json::parse(R"([{"number": 1, "pick": "Mirage", "winner": 1}])"));
  EXPECT_EQ(view["next"], "Dust");
  const Json board = get("/overlay/state").json()["scoreboard"];
  EXPECT_EQ(board["games"], Json::parse(R"([{"number": 1, "pick": "Mirage", "winner": "red", "winner_tricode": "BRV"}])"));
  EXPECT_EQ(board["games_played"], 1);
  ASSERT_EQ(get("/undo").status, 200);
  EXPECT_EQ(picks()["next"], "Mirage");
}

TEST_F(PickRoutesTest, AStepSentAgainWithItsIdIsTakenOnce) {
  // Without the shared id, the repeat would get a 400, as Nuke is already banned.
  const std::string path = "/veto/blue?name=Nuke&id=0f8fad5b-d9cb-469f-a165-70867728950e";
  EXPECT_EQ(get(path).status, 200);
  EXPECT_EQ(get(path).status, 200);
  EXPECT_EQ(tournament.get_match(ids.match1).veto_steps.size(), 1u);
}

TEST_F(PickRoutesTest, WithoutAMatchInPlayAndWithoutPicksInUse) {
  service.delete_match(ids.match3);
  for (int side : {0, 0, 1}) service.win(side);  // every match decided
  ASSERT_EQ(tournament.current_match, 2);
  // Dust is in the pool, so the refusal comes from the missing match, not the name.
  for (const char* path : {"/pick?name=Dust", "/veto/blue?name=Dust", "/veto/undo"}) {
    const HttpReply reply = get(path);
    EXPECT_EQ(reply.status, 400) << path;
    EXPECT_EQ(reply.json()["message"], "No match is in play.") << path;
  }
  // A tournament that uses no picks shows the match as it always did.
  service.edit_pick_settings(PickPool(), "");
  rebuild_sample();
  // The key itself must be absent, not merely null or empty.
  EXPECT_FALSE(get("/match/current").json().contains("picks"));
}

}  // namespace
