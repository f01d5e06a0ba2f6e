/*
 * Tests the read routes over real HTTP against a running server, comparing status, JSON shape and
 * key order. ReadRoutesTest builds a sample of three matches and four teams before the server
 * starts; EmptyTournamentTest starts it with nothing added. Several routes keep their body between
 * requests, so the tests of kept bodies read first, then change the model through service or
 * window, then read again. A test that rebuilds the sample must store the new ids, since paths and
 * expectations are made from them.
 */
#include <QByteArray>

#include <gtest/gtest.h>

#include "engine/errors.h"
#include "web_test_fixture.h"

namespace {

// Returns the keys in the order items() walks them. Comparing the result with a list therefore
// checks the order of the keys as well as their presence.
std::vector<std::string> keys_of(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

// Encodes by the string's length, so bytes outside ASCII, such as the first one of the sample
// logos, go in unchanged.
std::string base64(const std::string& bytes) {
  return QByteArray::fromStdString(bytes).toBase64().toStdString();
}

class ReadRoutesTest : public WebServerTest {
 protected:
  // The base set-up comes first, and the sample is complete before the server thread can read the
  // tournament.
  void SetUp() override {
    WebServerTest::SetUp();
    ids = build_sample();
    start_server();
  }
  // Ids of the sample now in the tournament. Lambdas that capture `this` read them when they run,
  // so they see the ids of the latest build_sample().
  SampleIds ids;
};

struct StatusCase {
  std::string path;
  int status;
  // A row written with nullptr gets a null body. Json::object() is not null, so the row for
  // /tournament/all does compare its reply with {}.
  Json body;  // null: not compared
};

// With three matches, positions -3 to 2 exist: -1 is match3 and -3 is match1. A leading plus sign
// or zeros are accepted, so +1 is position 1 and 002 is position 2. Three kinds of failure are
// told apart: a whole number just outside the schedule (3 or -4) gives 500, one with twenty digits
// gives 404 with its text, and text that is not a whole number gives 422. An empty position is a
// 404, not a 422.
TEST_F(ReadRoutesTest, AnswersEachPathWithItsStatusAndBody) {
  const Json internal_error = {{"message", "Internal Server Error"}};
  const std::vector<StatusCase> cases = {
      {"/tournament/all", 200, Json::object()},
      {"/schedule", 200, {{"schedule", {ids.match1, ids.match2, ids.match3}}}},
      {"/schedule/0", 200, {{"schedule", ids.match1}}},
      {"/schedule/2", 200, {{"schedule", ids.match3}}},
      {"/schedule/002", 200, {{"schedule", ids.match3}}},
      {"/schedule/+1", 200, {{"schedule", ids.match2}}},
      {"/schedule/-1", 200, {{"schedule", ids.match3}}},
      {"/schedule/-3", 200, {{"schedule", ids.match1}}},
      {"/schedule/3", 500, internal_error},
      {"/schedule/-4", 500, internal_error},
      {"/schedule/99999999999999999999", 404, {{"message", "Schedule position not found: 99999999999999999999"}}},
      {"/schedule/-99999999999999999999", 404, {{"message", "Schedule position not found: -99999999999999999999"}}},
      {"/schedule/abc", 422, nullptr},
      {"/schedule/1.5", 422, nullptr},
      {"/schedule/1e2", 422, nullptr},
      {"/schedule/-", 422, nullptr},
      {"/schedule/+-1", 422, nullptr},
      {"/schedule/%201", 422, nullptr},
      {"/schedule/", 404, nullptr},
      {"/team/nope", 404, {{"message", "Team not found: nope"}}},
      {"/team/a%20b", 404, {{"message", "Team not found: a b"}}},
      {"/matches/nope", 404, {{"message", "Match not found: nope"}}},
      {"/nothing/here", 404, {{"message", "Not Found"}}},
      {"/teams/", 404, {{"message", "Not Found"}}},
      {"/match/current/team/0/logo_small/extra", 404, {{"message", "Not Found"}}},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.path);
    const HttpReply reply = get(c.path);
    // A request that failed in transport has no status worth comparing, so the whole test ends
    // here instead of going on with the next row.
    ASSERT_EQ(reply.error, "");
    EXPECT_EQ(reply.status, c.status);
    // The content type goes unchecked only for a row that expects 200 and gives no body.
    if (c.status != 200 || !c.body.is_null()) {
      EXPECT_EQ(reply.content_type, "application/json");
    }
    if (!c.body.is_null()) {
      EXPECT_EQ(reply.json(), c.body) << reply.body;
    }
  }
  // A 422 says what it refused, in the same JSON shape as a 404.
  EXPECT_EQ(get("/schedule/abc").json()["message"], "The schedule position must be a whole number, not \"abc\".");
}

// Position 42 lies outside the three matches, so the route fails with a 500. Its cause would name
// the schedule; neither a header value nor the body may contain that word.
TEST_F(ReadRoutesTest, FailureTextNeverLeavesInHeaders) {
  const HttpReply reply = get("/schedule/42");
  ASSERT_EQ(reply.status, 500);
  for (const auto& [name, value] : reply.headers) {
    EXPECT_EQ(value.find("Schedule"), std::string::npos) << name << ": " << value;
  }
  EXPECT_EQ(reply.body.find("Schedule"), std::string::npos);
}

TEST_F(ReadRoutesTest, TeamsComeInTheTeamFormWithTheirLogoAsBase64) {
  const Json teams = get("/teams").json();
  ASSERT_EQ(keys_of(teams), std::vector<std::string>{"teams"});
  // The teams are expected in the order alpha, bravo, charlie, delta, not merely as a set.
  ASSERT_EQ(keys_of(teams["teams"]), (std::vector<std::string>{ids.alpha, ids.bravo, ids.charlie, ids.delta}));
  const Json& alpha = teams["teams"][ids.alpha];
  EXPECT_EQ(keys_of(alpha), (std::vector<std::string>{"id", "name", "tricode", "logo_big", "logo_small",
                                                       "logo_small_b64"}));
  EXPECT_EQ(alpha["name"], "Alpha");
  EXPECT_EQ(alpha["logo_small_b64"], base64("\x89PNG alpha"));
  EXPECT_EQ(teams["teams"][ids.bravo]["logo_small_b64"], base64("\x89PNG bravo"));
  EXPECT_TRUE(teams["teams"][ids.charlie]["logo_small_b64"].is_null()) << "missing logo file";
  EXPECT_TRUE(teams["teams"][ids.delta]["logo_small_b64"].is_null()) << "empty logo file";

  // The single-team route uses the same form, keyed by id, so its entry must equal the one from
  // the full list.
  const Json one = get("/team/" + ids.alpha).json();
  EXPECT_EQ(keys_of(one), std::vector<std::string>{ids.alpha});
  EXPECT_EQ(one[ids.alpha], alpha);

  const Json placeholder = get("/team/666").json();
  ASSERT_EQ(keys_of(placeholder), std::vector<std::string>{"666"});
  EXPECT_EQ(placeholder["666"]["name"], "TBD");
  // The placeholder has the keys of the team form: no points, but a logo key. contains() asks only
  // for the key, so a null logo passes.
  EXPECT_FALSE(placeholder["666"].contains("points"));
  EXPECT_TRUE(placeholder["666"].contains("logo_small_b64"));
}

// Only the file changes between the two requests, not the tournament, so a team body kept from the
// first request would still show the old picture. /tournament/status differs: there a new picture
// shows with the next change or refresh.
TEST_F(ReadRoutesTest, LogosAreReadAfreshOnEveryRequest) {
  EXPECT_EQ(get("/team/" + ids.alpha).json()[ids.alpha]["logo_small_b64"], base64("\x89PNG alpha"));
  write_file("static/alpha.png", "\x89PNG alpha, new season");
  EXPECT_EQ(get("/team/" + ids.alpha).json()[ids.alpha]["logo_small_b64"], base64("\x89PNG alpha, new season"));
}

TEST_F(ReadRoutesTest, MatchesComeInTheirStateForm) {
  // One game for the first side of the current match gives the scores [1, 0]. That does not decide
  // the match, so it stays in progress.
  tournament.game_complete(0);
  const Json matches = get("/matches").json();
  ASSERT_EQ(keys_of(matches), std::vector<std::string>{"matches"});
  ASSERT_EQ(keys_of(matches["matches"]), (std::vector<std::string>{ids.match1, ids.match2, ids.match3}));
  const Json& first = matches["matches"][ids.match1];
  EXPECT_EQ(keys_of(first),
            (std::vector<std::string>{"id", "teams", "scores", "best_of", "finished", "in_progress", "winner"}));
  EXPECT_EQ(first["scores"], Json::array({1, 0}));
  EXPECT_EQ(first["in_progress"], true);
  EXPECT_EQ(first["teams"], Json::array({ids.alpha, ids.bravo}));

  const Json one = get("/matches/" + ids.match1).json();
  EXPECT_EQ(keys_of(one), std::vector<std::string>{ids.match1});
  EXPECT_EQ(one[ids.match1], first);
}

TEST_F(ReadRoutesTest, CurrentMatchIsTheViewWithTheSwapStateLast) {
  // Set before the first read of this path. The swap is reported only in swap_state: the teams
  // below still come as Alpha, then Bravo.
  control.swapstate = true;
  const HttpReply reply = get("/match/current");
  ASSERT_EQ(reply.status, 200);
  const Json view = reply.json();
  ASSERT_EQ(keys_of(view), (std::vector<std::string>{"match", "teams", "swap_state"}));
  EXPECT_EQ(view["match"]["id"], ids.match1);
  EXPECT_EQ(keys_of(view["match"]),
            (std::vector<std::string>{"id", "teams", "scores", "best_of", "finished", "in_progress", "winner"}));
  ASSERT_EQ(view["teams"].size(), 2u);
  EXPECT_EQ(view["teams"][0]["name"], "Alpha");
  EXPECT_EQ(view["teams"][1]["name"], "Bravo");
  // This view lists points and has no base64 logo, unlike the team form of /teams.
  EXPECT_EQ(keys_of(view["teams"][0]),
            (std::vector<std::string>{"id", "name", "tricode", "points", "logo_big", "logo_small"}));
  EXPECT_EQ(view["swap_state"], true);
}

TEST_F(ReadRoutesTest, TournamentStatusIsScheduleStandingsAndTeams) {
  tournament.game_complete(0);
  tournament.game_complete(0);  // Alpha takes the best-of-3
  const Json status = get("/tournament/status").json();
  ASSERT_EQ(keys_of(status), (std::vector<std::string>{"schedule", "standings", "teams"}));
  ASSERT_EQ(status["schedule"].size(), 3u);
  EXPECT_EQ(status["schedule"][0],
            (Json{{"teams", "Alpha vs Bravo"}, {"scores", "2 - 0"}, {"status", "Finished"}, {"winner", "Alpha"}}));
  EXPECT_EQ(status["schedule"][2]["teams"], "Alpha vs TBD");
  EXPECT_EQ(status["standings"][0], (Json{{"team", "Alpha"}, {"points", 8}}));
  EXPECT_EQ(keys_of(status["teams"]), (std::vector<std::string>{ids.alpha, ids.bravo, ids.charlie, ids.delta}));
  EXPECT_EQ(status["teams"][ids.alpha]["logo_small_b64"], base64("\x89PNG alpha"));
}

// The body is kept from one request to the next: every kind of change shows
// at the first read after it, with the body read just before it kept.
TEST_F(ReadRoutesTest, TournamentStatusShowsEachKindOfChangeAtTheNextRead) {
  // Each call makes a new request and parses its body, so two results are equal only if the server
  // answered with equal JSON.
  const auto status = [this] { return get("/tournament/status").json(); };
  // The undo case compares its schedule with this one although the sample has been rebuilt since.
  // That works because the schedule rows hold names, scores, status and winner, not ids.
  const Json initial = status();
  struct Case {
    std::string name;
    // Runs before the `before` reading, so its effect is already in that body. Undo and clear
    // results need it: without a win first there would be nothing for them to take back.
    std::function<void()> prepare;
    std::function<void()> change;
    // Gets both readings, since some changes can be judged only against the state before them,
    // such as a team count that grows by one.
    std::function<void(const Json& before, const Json& after)> check;
  };
  const auto nothing = [] {};
  const std::vector<Case> cases = {
      {"win", nothing, [this] { service.win(0); },
       [](const Json&, const Json& s) { EXPECT_EQ(s["schedule"][0]["scores"], "1 - 0"); }},
      {"undo", [this] { service.win(0); }, [this] { service.undo(); },
       [&](const Json&, const Json& s) { EXPECT_EQ(s["schedule"], initial["schedule"]); }},
      {"clear results", [this] { service.win(0); }, [this] { service.clear_results(); },
       [](const Json&, const Json& s) { EXPECT_TRUE(s["schedule"].empty()); }},
      {"move match", nothing, [this] { service.move_match(0, 1); },
       [](const Json&, const Json& s) { EXPECT_EQ(s["schedule"][0]["teams"], "Charlie vs Delta"); }},
      {"add team", nothing,
       [this] {
         // The check asks for one team more than before instead of a fixed number, because a clear
         // lists the placeholder among the teams as well.
         Team echo;
         echo.name = "Echo";
         echo.tricode = "ECH";
         service.add_team(echo);
       },
       [](const Json& before, const Json& s) { EXPECT_EQ(s["teams"].size(), before["teams"].size() + 1); }},
      {"edit team", nothing,
       [this] {
         // The edit is made on a copy and reaches the tournament only through edit_team. The check
         // looks at the schedule, which shows that a new name also gets into rows that merely
         // mention the team.
         Team alpha = tournament.get_team(ids.alpha);
         alpha.name = "Alfa";
         service.edit_team(alpha);
       },
       [](const Json&, const Json& s) { EXPECT_EQ(s["schedule"][0]["teams"], "Alfa vs Bravo"); }},
      {"add match", nothing,
       [this] {
         // Only the teams are set. The new match joins the three of the sample, hence the expected
         // 4.
         Match match;
         match.teams = {ids.bravo, ids.charlie};
         service.add_match(match);
       },
       [](const Json&, const Json& s) { EXPECT_EQ(s["schedule"].size(), 4u); }},
      {"delete match", nothing, [this] { service.delete_match(ids.match2); },
       [](const Json&, const Json& s) { EXPECT_EQ(s["schedule"].size(), 2u); }},
      {"replace", nothing, [this] { window.replace_tournament(Tournament()); },
       [](const Json&, const Json& s) { EXPECT_TRUE(s["schedule"].empty()); }},
      // A picture is read again with the next change, a refresh of the views included.
      {"logo replaced, then refresh", nothing,
       [this] {
         write_file("static/alpha.png", "\x89PNG alpha, larger");
         service.refresh_views();
       },
       [this](const Json&, const Json& s) {
         EXPECT_EQ(s["teams"][ids.alpha]["logo_small_b64"], base64("\x89PNG alpha, larger"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh sample, so a win or a deletion in one cannot reach the next.
    // The ids are stored again before prepare, change and check use them.
    tournament.clear_everything();
    ids = build_sample();
    c.prepare();
    const Json before = status();
    // The second reading puts a kept body in place right before the change. Without it, a later
    // reading could look fresh merely because nothing had been kept.
    ASSERT_EQ(status(), before) << "kept between two reads";
    c.change();
    const Json after = status();
    // Catches a stale body for any case, even where its own check looks at just one field.
    EXPECT_NE(after, before);
    c.check(before, after);
  }
}

// The other kept lists and the kept bodies of one position or match, each
// after a change it shows.
TEST_F(ReadRoutesTest, EveryKeptListShowsAChangeAtTheNextRead) {
  struct Case {
    // A function and not a string, because the table is built before the loop makes new ids: a
    // path such as /matches/ followed by an id would name a match already cleared.
    std::function<std::string()> path;  // asked once the sample is built
    std::function<void()> change;
    std::function<void(const Json& before, const Json& after)> check;
  };
  const std::vector<Case> cases = {
      {[] { return "/match/current"; }, [this] { service.swap_sides(); },
       [](const Json&, const Json& body) { EXPECT_EQ(body["swap_state"], true); }},
      {[] { return "/schedule"; }, [this] { service.move_match(0, 1); },
       [this](const Json&, const Json& body) { EXPECT_EQ(body["schedule"][0], ids.match2); }},
      {[] { return "/matches"; }, [this] { service.delete_match(ids.match2); },
       [this](const Json&, const Json& body) { EXPECT_FALSE(body["matches"].contains(ids.match2)); }},
      {[] { return "/teams"; },
       [this] {
         Team echo;
         echo.name = "Echo";
         echo.tricode = "ECH";
         service.add_team(echo);
       },
       [](const Json& before, const Json& body) { EXPECT_EQ(body["teams"].size(), before["teams"].size() + 1); }},
      {[] { return "/schedule/0"; }, [this] { service.move_match(0, 1); },
       [this](const Json&, const Json& body) { EXPECT_EQ(body["schedule"], ids.match2); }},
      {[] { return "/schedule/-1"; }, [this] { service.delete_match(ids.match3); },
       [this](const Json&, const Json& body) { EXPECT_EQ(body["schedule"], ids.match2); }},
      {[this] { return "/matches/" + ids.match1; }, [this] { service.win(0); },
       [this](const Json&, const Json& body) { EXPECT_EQ(body[ids.match1]["scores"], Json::array({1, 0})); }},
  };
  for (const Case& c : cases) {
    tournament.clear_everything();
    ids = build_sample();
    // Must follow build_sample(), and is computed once so that all three readings ask for the same
    // path.
    const std::string path = c.path();
    SCOPED_TRACE(path);
    const Json before = get(path).json();
    ASSERT_EQ(get(path).json(), before) << "kept between two reads";
    c.change();
    // The same position can now mean another match. After match3 is deleted, /schedule/-1 gives
    // match2; after the first two matches change places, /schedule/0 gives match2 as well.
    const Json after = get(path).json();
    EXPECT_NE(after, before);
    c.check(before, after);
  }
}

// A position outside the schedule fails and keeps nothing: once the schedule
// reaches it, it is found.
TEST_F(ReadRoutesTest, APositionOutsideTheScheduleIsFoundOnceTheScheduleReachesIt) {
  // Asked twice, so that the second answer would show it if the first failure had been kept as a
  // body. Three matches end at position 2; the one added below takes position 3.
  ASSERT_EQ(get("/schedule/3").status, 500);
  ASSERT_EQ(get("/schedule/3").status, 500);
  Match match;
  match.teams = {ids.bravo, ids.charlie};
  service.add_match(match);
  const HttpReply reply = get("/schedule/3");
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.json()["schedule"], tournament.schedule.back());
}

// The kept body is written as it is; a range of it is cut from it like any body.
TEST_F(ReadRoutesTest, AKeptBodyServesItsByteRanges) {
  const std::string full = get("/tournament/status").body;
  // Makes sure that bytes 2 to 9 lie inside the body, so the range can be met in full.
  ASSERT_GT(full.size(), 10u);
  // The second round asks for the range again after a full read, so serving a part must neither
  // shorten nor replace the kept body.
  for (int ask = 0; ask < 2; ++ask) {
    SCOPED_TRACE(ask);
    const HttpReply part = http_get(server->port(), "/tournament/status", "GET", {{"Range", "bytes=2-9"}});
    EXPECT_EQ(part.status, 206);
    // Both ends of an HTTP byte range are included: 2-9 is 8 bytes, which is substr(2, 8).
    EXPECT_EQ(part.body, full.substr(2, 8));
    EXPECT_EQ(get("/tournament/status").body, full) << "the kept body is whole after a range of it";
  }
}

TEST_F(ReadRoutesTest, AfterAClearThePlaceholderIsListedAmongTheTeams) {
  // A cleared tournament is not the same as a new one: here the placeholder is listed, while
  // EmptyTournamentTest gets an empty teams object.
  tournament.clear_everything();
  EXPECT_EQ(keys_of(get("/teams").json()["teams"]), std::vector<std::string>{"666"});
  EXPECT_EQ(keys_of(get("/tournament/status").json()["teams"]), std::vector<std::string>{"666"});
}

TEST_F(ReadRoutesTest, AMatchNamingAMissingTeamAnswers404WithTheText) {
  Match broken;
  broken.teams = {"ghost", ids.alpha};
  // Placed at the front, so it becomes the current match. Building its view looks up "ghost"
  // first, and the failed lookup becomes a 404 instead of a 500.
  tournament.schedule.insert(tournament.schedule.begin(), broken.id);
  tournament.matches.set(broken.id, broken);
  const HttpReply reply = get("/match/current");
  EXPECT_EQ(reply.status, 404);
  EXPECT_EQ(reply.json(), (Json{{"message", "Team not found: ghost"}}));
}

// /win/blue is a route that changes the score, so a refused method must also leave no effect. The
// window's records of wins and refreshes show that the command was not carried out.
TEST_F(ReadRoutesTest, OnlyGetReachesTheRoutes) {
  for (const std::string method : {"POST", "PUT", "DELETE"}) {
    SCOPED_TRACE(method);
    const HttpReply reply = get("/win/blue", method);
    EXPECT_EQ(reply.status, 405);
    EXPECT_EQ(reply.headers.find("Allow")->second, "GET");
  }
  EXPECT_TRUE(window.wins.empty());
  EXPECT_EQ(window.ui_refreshes, 0);
}

// Starts the server without build_sample(), so the tournament has no teams and no matches.
class EmptyTournamentTest : public WebServerTest {
 protected:
  void SetUp() override {
    WebServerTest::SetUp();
    start_server();
  }
};

TEST_F(EmptyTournamentTest, ReadsGiveEmptyShapes) {
  // The raw text is compared here, not parsed JSON, so key order and the absence of spaces count
  // too. Empty lists and objects must appear as such, not as null or a missing key.
  EXPECT_EQ(get("/match/current").body, R"({"match":{},"teams":[],"swap_state":false})");
  EXPECT_EQ(get("/schedule").body, R"({"schedule":[]})");
  EXPECT_EQ(get("/matches").body, R"({"matches":{}})");
  EXPECT_EQ(get("/teams").body, R"({"teams":{}})");
  // With no matches even 0 and -1 are outside the schedule, and they fail like any other such
  // position.
  EXPECT_EQ(get("/schedule/0").status, 500);
  EXPECT_EQ(get("/schedule/-1").status, 500);
}

}  // namespace
