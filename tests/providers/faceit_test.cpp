/*
 * Checks that a championship read over HTTP becomes a list of teams and matches, and that loading
 * that list rebuilds a tournament by replaying the finished matches game by game. The poll tests
 * register canned replies on a fake service, start it, and hand its base address to poll_faceit;
 * replies go in before the start. What comes back is either a FaceitPoll, whose teams, matches and
 * request order are compared, or an exception that tells how the reply was bad. The load tests
 * give load_from_faceit such a poll, or one built by hand near the end, and compare the
 * tournament's schedule, history and current match.
 */
#include "providers/faceit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "import_test_fixture.h"

namespace {

using namespace std::chrono_literals;

// The championship id used in the paths; failures are expected to report it back as their
// tournament id.
const std::string CODE = "245505b0-0ff3-4edc-b056-bdd1bbd0b514";
// One second each, so that a request left without an answer ends the test soon instead of holding
// it up.
const HttpTimeouts SHORT_TIMEOUTS{1s, 1s};

// Declared in the order in which the poll finds the teams, which is also the order the loaded
// tournament must keep: the subscribed teams first, then VEXOR, known from a bracket alone.
const std::string FROST = "dfbef2dd-f6a5-426d-a95e-8ad92eed8b0c";
const std::string OXU = "371dd25a-1560-4d2e-b9e9-9770c0b3486e";
const std::string PRNK = "171a2b4a-6e2b-4789-ad1c-f5f293f0205e";
const std::string OUTLAWS = "fd653d7b-c248-4553-bee8-78911b861fb2";
const std::string ORVAK = "1a7d90b5-b20c-4f55-833b-27c9938b6810";
const std::string VEXOR = "9e91dbae-e5c2-4e1c-84c3-b7380efc4065";

// Matches as the bracket files name them, in the schedule order worked out by hand:
// finished (group 1 in order, then group 2), ongoing, then the rest.
const std::string BEST_OF_3_FINAL = "1-653d22b4-7193-4dd1-b112-0e2e820ec3cf";
// A best-of 1 reported with its round scores, 18-15. The poll keeps them, and the load turns them
// into a single game, 1-0.
const std::string ROUND_SCORES = "1-9056717d-bec2-402e-aab7-d96747b874e7";
// Finished, but with no side flagged as the winner. The poll says WINNER_NONE, and the load
// settles on side 0.
const std::string NO_WINNER = "1-d93018a1-0cd0-41ba-a9f9-7e497761c854";
// Stands at index 3 of the schedule, right behind the three finished matches, so play resumes here
// after a load.
const std::string ONGOING = "1-7ab00f63-14f9-49b5-b0bc-d6f6c1796485";
const std::string CREATED = "1-514eb7ce-4c39-4e81-87a1-c0d0d2efb893";
// Neither finished nor in progress, yet it keeps a place in the schedule.
const std::string CANCELLED = "1-8646e85c-a6d9-4bc6-a717-05d6a98d1bf6";

// Text in `below` must bring its own leading slash; left empty, the path is that of the
// championship itself.
std::string championship_path(const std::string& below = "") {
  return "/championships/v1/championship/" + CODE + below;
}

// Keeps the order of the matches, so comparing the result checks the schedule order as well as
// which matches are present.
std::vector<std::string> match_ids(const std::vector<Match>& matches) {
  std::vector<std::string> ids;
  for (const Match& match : matches) ids.push_back(match.id);
  return ids;
}

// Returns a reference into the poll, which must therefore outlive it. An unknown id throws, so the
// test fails with the id in its message instead of reading some other match.
const Match& match_of(const FaceitPoll& poll, const std::string& id) {
  for (const Match& match : poll.matches) {
    if (match.id == id) return match;
  }
  throw std::runtime_error("no match " + id);
}

// Takes the service, the data files, the tournament and the check on the labels from ImportTest,
// and adds the replies and the call for one championship.
class FaceitImport : public ImportTest {
 protected:
  // Answers the four requests a poll of this championship makes. The group ids in the bracket
  // paths have to agree with the groups named in the championship file, because the poll builds
  // those paths from them.
  void serve_championship() {
    service.reply(championship_path("/subscription"), 200, data("faceit-subscriptions.json"));
    service.reply(championship_path(), 200, data("faceit-championship.json"));
    service.reply(championship_path("/group/1/bracket"), 200, data("faceit-bracket-1.json"));
    service.reply(championship_path("/group/2/bracket"), 200, data("faceit-bracket-2.json"));
  }
  // Starts the service itself, so a test registers its replies first and calls this once.
  FaceitPoll poll() {
    service.start();
    return poll_faceit(CODE, service.base_url(), SHORT_TIMEOUTS);
  }
};

TEST_F(FaceitImport, PollGivesTeamsInOrderFoundAndMatchesInScheduleOrder) {
  serve_championship();
  const FaceitPoll result = poll();

  std::vector<std::pair<std::string, std::string>> teams;
  for (const auto& [id, team] : result.teams) {
    // The map's key and the team's own id are stored separately and have to agree, since matches
    // refer to teams by id.
    EXPECT_EQ(team.id, id);
    teams.emplace_back(team.name, team.tricode);
  }
  // The last team plays in a bracket without being subscribed; "bye" is no team.
  // Underscores split two words into initials; a trailing or doubled separator
  // leaves an empty word, so the team-prefix rule decides instead.
  EXPECT_EQ(teams, (std::vector<std::pair<std::string, std::string>>{{"Frost_vv", "FV"},
                                                                     {"team_oXu-", "TOX"},
                                                                     {"team_prnk", "TP"},
                                                                     {"Outlaws", "OUT"},
                                                                     {"team_OrVaK07", "TO"},
                                                                     {"team__vexor_", "TVE"}}));
  EXPECT_EQ(result.teams.at(VEXOR).id, VEXOR);
  // Members with a nickname make the roster; one without, or a list in another shape, adds nobody.
  EXPECT_EQ(result.teams.at(OUTLAWS).players, (std::vector<Player>{{"sh4dow", "", ""}, {"Kestrel", "", ""}}));
  EXPECT_TRUE(result.teams.at(ORVAK).players.empty());

  // Both matches against the bye are gone, finished or not.
  EXPECT_EQ(match_ids(result.matches),
            (std::vector<std::string>{BEST_OF_3_FINAL, ROUND_SCORES, NO_WINNER, ONGOING, CREATED, CANCELLED}));

  // Sides count from 0. Here 1-2 with winner 1 means that the second team, ORVAK, took two of the
  // three games.
  const Match& final_match = match_of(result, BEST_OF_3_FINAL);
  EXPECT_EQ(final_match.teams, (std::vector<std::string>{OUTLAWS, ORVAK}));
  EXPECT_EQ(final_match.best_of, 3);
  EXPECT_TRUE(final_match.finished);
  EXPECT_EQ(final_match.scores, (std::array<int, 2>{1, 2}));
  EXPECT_EQ(final_match.winner, 1);

  // Faction numbers, not their order in the list, give the sides.
  const Match& no_winner = match_of(result, NO_WINNER);
  EXPECT_EQ(no_winner.teams, (std::vector<std::string>{VEXOR, FROST}));
  // The poll reports the missing winner as it is; choosing a side is left to the load.
  EXPECT_EQ(no_winner.winner, WINNER_NONE);

  const Match& ongoing = match_of(result, ONGOING);
  // "666" is the team id a side gets when the reply names no team for it, so `teams` still has two
  // entries.
  EXPECT_EQ(ongoing.teams, (std::vector<std::string>{OXU, "666"}));
  EXPECT_TRUE(ongoing.in_progress);
  EXPECT_FALSE(ongoing.finished);

  EXPECT_EQ(match_of(result, CANCELLED).teams, (std::vector<std::string>{OUTLAWS, "666"}));
  EXPECT_FALSE(match_of(result, CANCELLED).in_progress || match_of(result, CANCELLED).finished);
  // More than a best-of 1 could hold as games. The poll does not repair scores; that happens in
  // the load.
  EXPECT_EQ(match_of(result, ROUND_SCORES).scores, (std::array<int, 2>{18, 15}));
  EXPECT_EQ(match_of(result, CREATED).teams, (std::vector<std::string>{FROST, PRNK}));

  // The two first requests, then one per group in the championship's order.
  std::vector<std::string> targets;
  for (const auto& request : service.requests()) targets.push_back(request.target);
  // Comparing the whole list also catches a request that is repeated or sent out of turn.
  EXPECT_EQ(targets, (std::vector<std::string>{championship_path("/subscription"), championship_path(),
                                               championship_path("/group/1/bracket"),
                                               championship_path("/group/2/bracket")}));
}

TEST_F(FaceitImport, LoadReplacesTheTournamentAndReplaysFinishedMatches) {
  serve_championship();
  const FaceitPoll result = poll();
  // A team and a mapping entry from an earlier tournament. Both have to be gone after the load,
  // which replaces and does not merge.
  Team old;
  old.id = "old";
  tournament.add_team(old);
  tournament.mapping.set("OLD", "old");

  load_from_faceit(tournament, result);

  std::vector<std::string> ids;
  for (const auto& [id, team] : tournament.teams) ids.push_back(id);
  // The poll lists six teams. The tournament also holds the placeholder "666", ahead of them, and
  // "old" has gone.
  EXPECT_EQ(ids, (std::vector<std::string>{"666", FROST, OXU, PRNK, OUTLAWS, ORVAK, VEXOR}));
  EXPECT_TRUE(tournament.mapping.empty());
  EXPECT_EQ(tournament.schedule,
            (std::vector<std::string>{BEST_OF_3_FINAL, ROUND_SCORES, NO_WINNER, ONGOING, CREATED, CANCELLED}));

  std::vector<std::pair<std::string, int>> history;
  for (const Game& game : tournament.game_history) history.emplace_back(game.match, game.winner);
  // A result of 1-2 is replayed as games won by 0, 1, 1: the loser's game comes first and the
  // deciding one last. Were the two wins of side 1 played first, the best-of 3 would be over
  // before side 0 had its game. The other two matches add one game each.
  EXPECT_EQ(history, (std::vector<std::pair<std::string, int>>{{BEST_OF_3_FINAL, 0},
                                                               {BEST_OF_3_FINAL, 1},
                                                               {BEST_OF_3_FINAL, 1},
                                                               {ROUND_SCORES, 0},
                                                               {NO_WINNER, 0}}));
  const Match& final_match = tournament.matches.at(BEST_OF_3_FINAL);
  EXPECT_EQ(final_match.scores, (std::array<int, 2>{1, 2}));
  EXPECT_EQ(final_match.winner, 1);
  EXPECT_TRUE(final_match.finished);
  // Round scores of a best-of 1 become one game; no winner flagged: the first side.
  EXPECT_EQ(tournament.matches.at(ROUND_SCORES).scores, (std::array<int, 2>{1, 0}));
  EXPECT_EQ(tournament.matches.at(NO_WINNER).winner, 0);
  // The ongoing match arrives reset; play resumes there.
  EXPECT_FALSE(tournament.matches.at(ONGOING).in_progress);
  // Three finished matches fill the indices 0 to 2, so the current match is index 3.
  EXPECT_EQ(tournament.current_match, 3);
  // Counts matches won, not games: the three finished matches give 2 + 1 wins, and the one game
  // OUTLAWS took in the lost final adds nothing. Teams level on wins stay in the order they were
  // found, and the placeholder is not listed.
  EXPECT_EQ(tournament.get_standings(), (std::vector<Standing>{{ORVAK, 2}, {VEXOR, 1}, {FROST, 0}, {OXU, 0},
                                                               {PRNK, 0}, {OUTLAWS, 0}}));

  // The poll keeps what the service reported; the labels are the window's to write.
  EXPECT_EQ(match_of(result, ROUND_SCORES).scores, (std::array<int, 2>{18, 15}));
  EXPECT_TRUE(match_of(result, ONGOING).in_progress);
  EXPECT_FALSE(labels_written());
}

TEST_F(FaceitImport, ChampionshipWithoutFinishedMatchesStartsAtTheFirst) {
  service.reply(championship_path("/subscription"), 200, data("faceit-subscriptions.json"));
  // The keys of `groups` are the group ids, so "7" leads to the request for /group/7/bracket; they
  // need not count from 1.
  service.reply(championship_path(), 200, R"({"payload": {"groups": {"7": {}}}})");
  // Here `matches` is an object keyed by id, where other tests send a list; the poll has to accept
  // both. Match "a" has no bestOf and "b" has 0.
  service.reply(championship_path("/group/7/bracket"), 200,
                R"({"payload": {"matches": {
      "a": {"id": "a", "status": "created", "factions": [{"number": 3, "entity": {"id": "x", "name": "X"}},
                                                          {"number": 2, "entity": {"id": ")" +
                    FROST + R"(", "name": "Frost_vv"}}]},
      "b": {"id": "b", "bestOf": 0, "status": "ongoing", "factions": [{"number": 1, "entity": ""}]}}}})");
  const FaceitPoll result = poll();
  // A faction numbered 3 names no side; a missing or impossible best-of counts as 1.
  EXPECT_EQ(match_of(result, "a").teams, (std::vector<std::string>{"666", FROST}));
  // A team is taken over with the side it plays on, so one whose faction names no side is not
  // added.
  EXPECT_FALSE(result.teams.contains("x"));
  EXPECT_EQ(match_of(result, "a").best_of, 1);
  EXPECT_EQ(match_of(result, "b").best_of, 1);
  // The entity of side 1 is a text and not an object, and side 2 has no faction at all; both end
  // as the placeholder.
  EXPECT_EQ(match_of(result, "b").teams, (std::vector<std::string>{"666", "666"}));
  // The reply lists "a" first, but an ongoing match comes before one that is merely created.
  EXPECT_EQ(match_ids(result.matches), (std::vector<std::string>{"b", "a"}));

  load_from_faceit(tournament, result);
  EXPECT_TRUE(tournament.game_history.empty());
  // With nothing finished there is nothing to replay, and play starts at index 0, which is the
  // ongoing "b".
  EXPECT_EQ(tournament.current_match, 0);
}

TEST_F(FaceitImport, TeamNamedByeUsesUpItsTricodeButIsNoTeam) {
  service.reply(championship_path("/subscription"), 200, R"({"payload": {"items": [{"team": {"id": "t1", "name": "Alpha"}}]}})");
  service.reply(championship_path(), 200, R"({"payload": {"groups": {"g": {}}}})");
  service.reply(championship_path("/group/g/bracket"), 200, R"({"payload": {"matches": [
      {"id": "m1", "status": "created", "factions": [{"number": 1, "entity": {"id": "t1", "name": "Alpha"}},
                                                      {"number": 2, "entity": {"id": "x1", "name": "bye"}}]},
      {"id": "m2", "status": "created", "factions": [{"number": 1, "entity": {"id": "t1", "name": "Alpha"}},
                                                      {"number": 2, "entity": {"id": "t3", "name": "Bye"}}]}]}})");
  const FaceitPoll result = poll();
  // The name is compared with its case: "bye" marks an empty slot and drops m1, while "Bye" is an
  // ordinary team and m2 stays.
  EXPECT_EQ(match_ids(result.matches), (std::vector<std::string>{"m2"}));
  EXPECT_FALSE(result.teams.contains("x1"));
  EXPECT_EQ(result.teams.at("t3").tricode, "BY");  // "BYE" went to the bye
}

// One row: the status and body for each of the three requests, then the failure expected. An empty
// provider_message stands for no text at all as well as for an empty one, since the test reads it
// with value_or.
struct ReplyCase {
  std::string name;
  int subscriptions_status;
  std::string subscriptions_body;
  int championship_status;
  std::string championship_body;
  int bracket_status;
  std::string bracket_body;
  std::string action;
  std::string provider_message;
};

// Status 400 gives "retrieve" with the service's text, another error status gives "access" without
// text, and a 200 whose body is not JSON or holds an empty value such as {}, [], 0 or null gives
// "parse". A 400 on either of the first two requests wins over a different error on the other. For
// a bracket the text is the first message inside the errors list, or the raw body when that is not
// JSON; the first two requests pass the raw body on even when it is JSON.
TEST(FaceitPoll, FailuresGiveTheirActionAndTheServiceText) {
  // The smallest replies that still pass: the lists inside may be empty, but the payload around
  // them has to be there.
  const std::string teams = R"({"payload": {"items": []}})";
  const std::string groups = R"({"payload": {"groups": {"g1": {}}}})";
  const std::string bracket = R"({"payload": {"matches": {}}})";
  const std::vector<ReplyCase> cases{
      {"subscriptions 400", 400, "no such championship", 200, groups, 200, bracket, "retrieve", "no such championship"},
      {"championship 400", 200, teams, 400, "{\"errors\": 1}", 200, bracket, "retrieve", "{\"errors\": 1}"},
      {"400 before other errors", 500, "", 400, "bad id", 200, bracket, "retrieve", "bad id"},
      {"subscriptions 404", 404, "", 200, groups, 200, bracket, "access", ""},
      {"championship 503", 200, teams, 503, "", 200, bracket, "access", ""},
      {"subscriptions not JSON", 200, "<html>", 200, groups, 200, bracket, "parse", ""},
      {"subscriptions empty body", 200, "", 200, groups, 200, bracket, "parse", ""},
      {"subscriptions empty object", 200, "{}", 200, groups, 200, bracket, "parse", ""},
      {"subscriptions null", 200, "null", 200, groups, 200, bracket, "parse", ""},
      {"championship empty list", 200, teams, 200, "[]", 200, bracket, "parse", ""},
      {"championship zero", 200, teams, 200, "0", 200, bracket, "parse", ""},
      {"championship false", 200, teams, 200, "false", 200, bracket, "parse", ""},
      {"championship empty text", 200, teams, 200, "\"\"", 200, bracket, "parse", ""},
      {"bracket 400", 200, teams, 200, groups, 400, R"({"errors": [{"message": "Group not found", "code": "err_nf0"}]})",
       "retrieve", "Group not found"},
      {"bracket 400 without JSON", 200, teams, 200, groups, 400, "Bad Request", "retrieve", "Bad Request"},
      {"bracket 500", 200, teams, 200, groups, 500, "", "access", ""},
      {"bracket not JSON", 200, teams, 200, groups, 200, "{\"payload\":", "parse", ""},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new service for each row, so that neither replies nor the count of requests carry over
    // from the row before.
    FakeService service;
    service.reply(championship_path("/subscription"), c.subscriptions_status, c.subscriptions_body);
    service.reply(championship_path(), c.championship_status, c.championship_body);
    service.reply(championship_path("/group/g1/bracket"), c.bracket_status, c.bracket_body);
    service.start();
    try {
      poll_faceit(CODE, service.base_url(), SHORT_TIMEOUTS);
      // Without this a poll that returned normally would pass unnoticed, because the checks stand
      // in the catch block.
      ADD_FAILURE() << "no failure";
    } catch (const TournamentProviderFail& error) {
      EXPECT_EQ(error.actiontype, c.action);
      EXPECT_EQ(error.tournament_provider, "FACEIT");
      EXPECT_EQ(error.tournament_id, CODE);
      EXPECT_EQ(error.provider_message.value_or(""), c.provider_message);
    }
    // Both first requests go out before either answer is examined.
    EXPECT_GE(service.requests().size(), 2u);
  }
}

TEST(FaceitPoll, RetrieveMessageCarriesTheServiceText) {
  FakeService service;
  service.reply(championship_path("/subscription"), 400, "{\"errors\": [{\"message\": \"Invalid championship\"}]}");
  // An empty object would be a "parse" failure by itself; the 400 on the subscriptions has to come
  // first.
  service.reply(championship_path(), 200, "{}");
  service.start();
  try {
    poll_faceit(CODE, service.base_url(), SHORT_TIMEOUTS);
    ADD_FAILURE() << "no failure";
  } catch (const TournamentProviderFail& error) {
    EXPECT_EQ(error.message(), "Error attempting to retrieve " + CODE +
                                   " from FACEIT.\n\nThe tournament exists but the server returned an error.\n\n"
                                   "{\"errors\": [{\"message\": \"Invalid championship\"}]}");
  }
}

// Replies are registered under the decoded path, while the recorded targets show what was sent.
// Dots are encoded as well as slashes: left plain, "a/../b" would be read as a step up to a
// different path instead of one id.
TEST(FaceitPoll, IdsArePercentEncodedPathSegments) {
  FakeService service;
  service.reply("/championships/v1/championship/a/../b/subscription", 200, R"({"payload": {"items": []}})");
  service.reply("/championships/v1/championship/a/../b", 200, R"({"payload": {"groups": {"g 1/x": {}}}})");
  service.reply("/championships/v1/championship/a/../b/group/g 1/x/bracket", 200, R"({"payload": {"matches": {}}})");
  service.start();
  const FaceitPoll result = poll_faceit("a/../b", service.base_url(), SHORT_TIMEOUTS);
  EXPECT_TRUE(result.matches.empty());
  std::vector<std::string> targets;
  for (const auto& request : service.requests()) targets.push_back(request.target);
  EXPECT_EQ(targets, (std::vector<std::string>{"/championships/v1/championship/a%2F%2E%2E%2Fb/subscription",
                                               "/championships/v1/championship/a%2F%2E%2E%2Fb",
                                               "/championships/v1/championship/a%2F%2E%2E%2Fb/group/g%201%2Fx/bracket"}));
}

// Valid, non-empty JSON that lacks what the poll reads: a team without an id, groups as a list
// instead of an object, no payload. These surface as RecordFormatError and not as a provider
// failure. No bracket reply is set up, since no row names a usable group.
TEST(FaceitPoll, RepliesWithoutTheFieldsReadReachTheCaller) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {R"({"payload": {"items": [{"team": {"name": "No id"}}]}})", R"({"payload": {"groups": {}}})"},
      {R"({"payload": {"items": []}})", R"({"payload": {"groups": ["g1"]}})"},
      {R"({"items": []})", R"({"payload": {"groups": {}}})"}};
  for (const auto& [subscriptions, championship] : cases) {
    FakeService service;
    service.reply(championship_path("/subscription"), 200, subscriptions);
    service.reply(championship_path(), 200, championship);
    service.start();
    EXPECT_THROW(poll_faceit(CODE, service.base_url(), SHORT_TIMEOUTS), RecordFormatError) << subscriptions;
  }
}

// ---- the load, from polls made by hand ----

Match finished_match(const std::string& id, int best_of, std::array<int, 2> scores, int winner) {
  Match match(id);
  // The same two ids that poll_of puts into the poll's teams.
  match.teams = {"a", "b"};
  match.best_of = best_of;
  match.finished = true;
  match.scores = scores;
  match.winner = winner;
  return match;
}

// Wraps the given matches in a poll that has teams "a" and "b". The list is taken by value because
// one more match is appended to it.
FaceitPoll poll_of(std::vector<Match> matches) {
  FaceitPoll poll;
  for (const std::string id : {"a", "b"}) {
    Team team;
    team.id = id;
    team.name = id;
    poll.teams.set(id, team);
  }
  // An unplayed match behind the given ones. A replay with one game too many would record it here,
  // where the tests can see it.
  Match next("next");
  next.teams = {"a", "b"};
  matches.push_back(next);
  poll.matches = std::move(matches);
  return poll;
}

// The flagged winner gets exactly the wins its series needs, whatever the service reported. With
// too few the match would stay open, and with too many the surplus would run into the next match.
TEST(FaceitLoad, RepairedScoresAlwaysFinishTheirOwnMatch) {
  struct Case {
    int best_of;
    std::array<int, 2> reported;
    int winner;
    int stored_best_of;
    std::array<int, 2> scores;
    int final_winner;
  };
  // A best-of 4 needs 4 / 2 + 1 = 3 wins, so 1-1 with winner 1 becomes 1-3, four games in all. In
  // the best-of 5 reported as 3-3 the loser cannot also have 3, and its score drops to 0. An even
  // series without a winner becomes a tie, 1-1 in a best-of 2, whereas a best-of 1 cannot tie and
  // goes to side 0.
  const std::vector<Case> cases{
      {3, {0, 3}, 1, 3, {0, 2}, 1},
      {5, {3, 3}, 0, 5, {3, 0}, 0},
      {2, {1, 0}, 0, 2, {2, 0}, 0},
      {2, {2, 0}, WINNER_NONE, 2, {1, 1}, WINNER_TIE},
      {4, {1, 1}, 1, 4, {1, 3}, 1},
      {1, {0, 0}, WINNER_TIE, 1, {1, 0}, 0},
      // Repairs that the series could not hold: the smallest odd series the result decides.
      {4, {2, 3}, 1, 5, {2, 3}, 1},
      {2, {1, 1}, 0, 3, {2, 1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("best-of " + std::to_string(c.best_of) + " " + std::to_string(c.reported[0]) + "-" +
                 std::to_string(c.reported[1]));
    Tournament tournament;
    load_from_faceit(tournament, poll_of({finished_match("m", c.best_of, c.reported, c.winner)}));
    const Match& match = tournament.matches.at("m");
    EXPECT_TRUE(match.finished);
    EXPECT_EQ(match.best_of, c.stored_best_of);
    EXPECT_EQ(match.scores, c.scores);
    EXPECT_EQ(match.winner, c.final_winner);
    // Each game of the repaired score is in the history, for example 2 + 3 = 5 for the best-of 4
    // that was widened to 5.
    EXPECT_EQ(tournament.game_history.size(), static_cast<std::size_t>(c.scores[0] + c.scores[1]));
    EXPECT_EQ(tournament.matches.at("next").scores, (std::array<int, 2>{0, 0}));
    EXPECT_EQ(tournament.current_match, 1);
  }
}

TEST(FaceitLoad, FailureReachesTheCallerAndLeavesTheTournamentAsItWas) {
  Tournament tournament;
  Team old;
  old.id = "old";
  tournament.add_team(old);
  Match old_match("old-match");
  old_match.teams = {"old", "666"};
  tournament.add_match(old_match);
  tournament.mapping.set("OLD", "old");
  FaceitPoll poll = poll_of({finished_match("m", 1, {1, 0}, 0)});
  // The list is now m, next, m, and the repeated id makes the load throw. Two good entries stand
  // before the bad one, so a load that changed the tournament as it went along would leave traces
  // for the checks below.
  poll.matches.push_back(poll.matches.front());
  EXPECT_THROW(load_from_faceit(tournament, poll), MatchScheduleDesync);
  EXPECT_TRUE(tournament.teams.contains("old"));
  EXPECT_FALSE(tournament.teams.contains("a"));
  EXPECT_EQ(tournament.schedule, (std::vector<std::string>{"old-match"}));
  EXPECT_TRUE(tournament.game_history.empty());
  EXPECT_EQ(tournament.mapping.size(), 1u);
}

}  // namespace
