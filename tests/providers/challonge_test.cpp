/*
 * Checks the Challonge import from the HTTP poll to the filled tournament. The fixture serves
 * reply bodies from data files through a fake service, lets poll_challonge fetch them and hands
 * the result to import_challonge; smaller cases skip HTTP and build the same Json, with its keys
 * "matches" and "participants", by hand. Both ways end in the fixture's shared tournament, which
 * the tests then read along with the log and the written labels. Two kinds of failure are kept
 * apart: malformed entries throw and leave the tournament as it was, while a result that cannot be
 * replayed makes the load give false and keeps what was added before it. The poll tests cover
 * request order, encoding, time limits and the API key staying out of messages.
 */
#include "providers/challonge.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "import_test_fixture.h"
#include "providers/network_error.h"
#include "support/trickling_service.h"

namespace {

using namespace std::chrono_literals;

const std::string CODE = "spring-cup";
const std::string KEY = "k3y-SECRET";
const HttpTimeouts SHORT_TIMEOUTS{1s, 1s};

// The code goes in as it is, without URL encoding, and the api_key query is left out: the fake
// service is given its replies by plain path.
std::string target_path(const std::string& code, const std::string& what) {
  return "/v1/tournaments/" + code + "/" + what + ".json";
}

// The ids are Json rather than strings so that a test can pass a number, a text, null or even an
// array, as a reply might hold. The winner defaults to null, which stands for "none named".
Json match_entry(const Json& id, const std::string& state, const Json& player1, const Json& player2,
                 const Json& winner = nullptr, const std::string& scores_csv = "") {
  return {{"match",
           {{"id", id},
            {"state", state},
            {"player1_id", player1},
            {"player2_id", player2},
            {"winner_id", winner},
            {"scores_csv", scores_csv}}}};
}

// One name fills both name and display_name; a test that needs them to differ overwrites one
// afterwards. The empty default for group_player_ids makes the team go by its own id.
Json participant_entry(const Json& id, const std::string& name, const Json& group_player_ids = Json::array()) {
  return {{"participant",
           {{"id", id}, {"name", name}, {"display_name", name}, {"group_player_ids", group_player_ids}}}};
}

// Two teams, 1 and 2, that every small case below plays with.
Json two_participants() { return Json::array({participant_entry(1, "Alpha"), participant_entry(2, "Bravo")}); }

// Keeps the order in which tournament.teams is walked, so comparisons check order as well as
// content. The expected lists start with "666", the placeholder team, followed by the participants
// in reply order.
std::vector<std::string> team_ids(const Tournament& tournament) {
  std::vector<std::string> ids;
  for (const auto& [id, team] : tournament.teams) ids.push_back(id);
  return ids;
}

// Pairs each game with the side that won it: 0 for the match's first team, 1 for its second. It is
// a side, not a team id.
std::vector<std::pair<std::string, int>> history(const Tournament& tournament) {
  std::vector<std::pair<std::string, int>> games;
  for (const Game& game : tournament.game_history) games.emplace_back(game.match, game.winner);
  return games;
}

// One team as an import should make it.
struct Entrant {
  std::string id;
  std::string name;
  std::string tricode;
};

// Adds to the import fixture the three ways in that the tests use: poll and load_data go through
// HTTP, load_result and load start from Json built in the test. The expect_ helpers hold checks
// shared by the data files and the recorded replies.
class ChallongeImport : public ImportTest {
 protected:
  // Both replies must be registered before the poll, which asks for matches and then for
  // participants. Status 200 for both leaves the bodies as the one thing that varies between
  // callers.
  Json poll(const std::string& matches_body, const std::string& participants_body) {
    service.reply(target_path(CODE, "matches"), 200, matches_body);
    service.reply(target_path(CODE, "participants"), 200, participants_body);
    service.start();
    return poll_challonge(CODE, KEY, service.base_url(), SHORT_TIMEOUTS);
  }
  // Two of tests/providers/data's replies, served and polled as the service's would be.
  bool load_data(const std::string& matches_file, const std::string& participants_file) {
    return import_challonge(poll(data(matches_file), data(participants_file))).complete;
  }
  // Builds the Json that poll_challonge would return, so no service is started and a test can load
  // many times. Returns the whole ChallongeLoad for tests that need stop_reason; load keeps just
  // the flag.
  ChallongeLoad load_result(const Json& matches, const Json& participants = two_participants()) {
    return import_challonge(Json{{"matches", matches}, {"participants", participants}});
  }
  bool load(const Json& matches, const Json& participants = two_participants()) {
    return load_result(matches, participants).complete;
  }
  // What the previous tournament held, which every import must replace.
  void hold_a_previous_tournament() {
    // The team and match must be in place before game_complete, which credits a game to side 0 of
    // the current match. Teams, schedule and history then all hold something that a later check
    // can find left over.
    Team old;
    old.id = "old-team";
    tournament.add_team(old);
    Match match("old-match");
    match.teams = {"old-team", "666"};
    tournament.add_match(match);
    tournament.game_complete(0);
  }

  // Three teams in seed order, no result yet: the second and third play the open
  // match; the first had the bye and waits in the pending one for its winner.
  void expect_bye_open_pending(const std::array<Entrant, 3>& seeds, const std::string& open_id,
                               const std::string& pending_id) {
    // An exact list, so "old-team" from the previous tournament would show up here as one id too
    // many.
    EXPECT_EQ(team_ids(tournament), (std::vector<std::string>{"666", seeds[0].id, seeds[1].id, seeds[2].id}));
    for (const Entrant& seed : seeds) {
      EXPECT_EQ(tournament.teams.at(seed.id).name, seed.name);
      EXPECT_EQ(tournament.teams.at(seed.id).tricode, seed.tricode);
    }
    EXPECT_EQ(tournament.teams.at(seeds[2].id).logo_small, "");
    // The mapping leads from tricode to team id. It holds three entries while teams holds four,
    // the placeholder included.
    EXPECT_EQ(tournament.mapping.at(seeds[1].tricode), seeds[1].id);
    EXPECT_EQ(tournament.mapping.size(), 3u);

    // The open match before the pending one; the bye player waits for a side still open.
    EXPECT_EQ(tournament.schedule, (std::vector<std::string>{open_id, pending_id}));
    const Match& open = tournament.matches.at(open_id);
    EXPECT_EQ(open.teams, (std::vector<std::string>{seeds[1].id, seeds[2].id}));
    // Callers must set default_best_of to 3 before the load: an open match has no result from
    // which a series length could be worked out.
    EXPECT_EQ(open.best_of, 3);
    EXPECT_FALSE(open.finished || open.in_progress);
    EXPECT_EQ(tournament.matches.at(pending_id).teams, (std::vector<std::string>{seeds[0].id, "666"}));
    EXPECT_EQ(tournament.current_match, 0);
    EXPECT_TRUE(tournament.game_history.empty());
    // With no wins every team has 0 points, and equal teams stay in seed order. The placeholder
    // has no row.
    EXPECT_EQ(tournament.get_standings(),
              (std::vector<Standing>{{seeds[0].id, 0}, {seeds[1].id, 0}, {seeds[2].id, 0}}));

    EXPECT_TRUE(labels_written()) << log_text();
    // The four lines are searched as one string, so they must follow each other directly: another
    // log line between them, or another team order, fails the check.
    EXPECT_NE(log_text().find("root - DEBUG - Loading teams\n"
                              "root - DEBUG - found new team with id " + seeds[0].id + "\n"
                              "root - DEBUG - found new team with id " + seeds[1].id + "\n"
                              "root - DEBUG - found new team with id " + seeds[2].id + "\n"),
              std::string::npos)
        << log_text();
  }

  // A complete match whose scores_csv holds several sets stops the replay: the
  // load gives false and keeps the teams and matches added before it.
  void expect_several_sets_refused(const std::vector<std::string>& teams, const std::vector<std::string>& tricodes,
                                   const std::vector<std::string>& schedule, const std::string& sets) {
    EXPECT_EQ(team_ids(tournament), teams);
    std::vector<std::string> given;
    // The placeholder is walked too, which is why the expected tricodes begin with "TBD".
    for (const auto& [id, team] : tournament.teams) given.push_back(team.tricode);
    EXPECT_EQ(given, tricodes);
    EXPECT_EQ(tournament.schedule, schedule);
    // An empty history and current_match at 0 mean that the replay stopped before a single game
    // was recorded, so not even part of the refused result may be left behind.
    EXPECT_TRUE(tournament.game_history.empty());
    EXPECT_EQ(tournament.current_match, 0);
    EXPECT_FALSE(tournament.matches.at(schedule.at(0)).finished);
    EXPECT_TRUE(labels_written()) << "automatic writing is on: the stopped import is on air too";
    // The refused scores must appear in the log word for word, so that the operator can find the
    // result that caused the stop.
    EXPECT_NE(log_text().find(sets), std::string::npos) << log_text();
  }
};

// ---- the team's replies in tests/providers/data, one quirk each ----

TEST_F(ChallongeImport, SingleEliminationWithAByeOpenAndPending) {
  // Needed by the best_of check in expect_bye_open_pending, and it has to be set before the load
  // that creates the matches.
  tournament.default_best_of = 3;
  hold_a_previous_tournament();
  ASSERT_TRUE(load_data("challonge-bye-open-pending-matches.json", "challonge-bye-open-pending-participants.json"));
  expect_bye_open_pending({Entrant{"40117001", "Northwind Rooks", "NR"}, Entrant{"40117002", "Emberfall", "EMB"},
                           Entrant{"40117003", "Quiet Harbor", "QH"}},
                          "71220501", "71220502");
}

TEST_F(ChallongeImport, SeveralSetsInOneResultMakeTheLoadGiveFalse) {
  hold_a_previous_tournament();
  EXPECT_FALSE(load_data("challonge-several-sets-matches.json", "challonge-round-robin-participants.json"));
  // The store keeps what was added before the failure; nothing of the old one.
  expect_several_sets_refused({"666", "40290511", "40290512", "40290513", "40290514"},
                              {"TBD", "SAL", "CF", "MIR", "TL"},
                              {"61002001", "61002002", "61002003", "61002004", "61002005", "61002006"},
                              "6-3,4-6,7-5");
}

// A stopped import is what the window shows: with automatic writing on its
// labels follow, with it off they wait for a rewrite, as after any edit.
TEST_F(ChallongeImport, AStoppedImportWritesItsLabelsOnlyWithAutomaticWriting) {
  // The case with writing off runs first. After the other one, labels already written could no
  // longer be told from labels written by this load.
  config.set_auto_write_to_stream(false);
  EXPECT_FALSE(load_data("challonge-several-sets-matches.json", "challonge-round-robin-participants.json"));
  EXPECT_FALSE(labels_written());
  config.set_auto_write_to_stream(true);
  EXPECT_FALSE(load_data("challonge-several-sets-matches.json", "challonge-round-robin-participants.json"));
  EXPECT_TRUE(labels_written());
  // The first two team names reach their label although none of the results were replayed: teams
  // and matches are added before the replay starts.
  EXPECT_EQ(read_text_file(tournament.output_folder + "match-1-teams.txt"), "Saltmarsh\nCopper Foxes\n");
}

TEST_F(ChallongeImport, CompleteResultsWithoutAWinnerAreTiesOrGoToTheHigherScore) {
  ASSERT_TRUE(load_data("challonge-winner-null-matches.json", "challonge-round-robin-participants.json"));
  EXPECT_EQ(tournament.schedule,
            (std::vector<std::string>{"61002001", "61002002", "61002003", "61002004", "61002005", "61002006"}));
  const Match& tie = tournament.matches.at("61002001");  // 1-1, no winner
  // Without a named winner the series length is the number of games played: 1 + 1 = 2, which lets
  // the match end level. A best of 3 would still be waiting for a game.
  EXPECT_EQ(tie.best_of, 2);
  EXPECT_EQ(tie.scores, (std::array<int, 2>{1, 1}));
  EXPECT_EQ(tie.winner, WINNER_TIE);
  EXPECT_TRUE(tie.finished);
  const Match& unnamed = tournament.matches.at("61002002");  // 2-1, no winner
  // Again the sum of the games, 2 + 1 = 3; side 0 wins by the higher score.
  EXPECT_EQ(unnamed.best_of, 3);
  EXPECT_EQ(unnamed.winner, 0);
  EXPECT_EQ(tournament.matches.at("61002003").winner, 1);  // 0-2, winner named
  // Challonge gives totals, not the order of games, so the loser's games are put first. For 2-1
  // that is 1, 0, 0: with the winner's two games first, a best of 3 would be over before the
  // loser's game could be recorded. In the 1-1 tie side 1 comes first.
  EXPECT_EQ(history(tournament), (std::vector<std::pair<std::string, int>>{{"61002001", 1},
                                                                           {"61002001", 0},
                                                                           {"61002002", 1},
                                                                           {"61002002", 0},
                                                                           {"61002002", 0},
                                                                           {"61002003", 1},
                                                                           {"61002003", 1}}));
  // Three matches are finished, so the index stands on the fourth, the first one still to be
  // played.
  EXPECT_EQ(tournament.current_match, 3);
  // A tie earns the tie points (none by default).
  EXPECT_EQ(tournament.get_standings(),
            (std::vector<Standing>{{"40290513", 2}, {"40290511", 0}, {"40290512", 0}, {"40290514", 0}}));
}

TEST_F(ChallongeImport, LosersBracketOfA2014DoubleEliminationReplaysEveryResult) {
  // 2014 participants have neither display_name nor group_player_ids; the matches
  // are the end of a bracket: losers rounds negative, identifiers past "Z", the
  // grand final and its reset (reported 0-0 with a winner).
  ASSERT_TRUE(load_data("challonge-losers-bracket-matches.json", "challonge-2014-participants.json"));

  // "Kestrel Reach" would share the initials KR with "Kite Runner", which comes earlier in the
  // list, so it gets KER. Tricodes therefore depend on the order of the participants.
  const std::vector<Entrant> expected{{"20431871", "Vesper", "VES"},
                                      {"20431872", "Kite Runner", "KR"},
                                      {"20431873", "Mox", "MOX"},
                                      {"20431874", "Dune Sparrow", "DS"},
                                      {"20431875", "Kestrel Reach", "KER"}};  // in no match
  // One more than the entrants, for the placeholder team.
  ASSERT_EQ(team_ids(tournament).size(), expected.size() + 1);
  for (const Entrant& entrant : expected) {
    EXPECT_EQ(tournament.teams.at(entrant.id).name, entrant.name);
    EXPECT_EQ(tournament.teams.at(entrant.id).tricode, entrant.tricode);
  }

  EXPECT_EQ(tournament.schedule,
            (std::vector<std::string>{"29114051", "29114052", "29114053", "29114054", "29114055"}));
  // With a named winner the length is the shortest series that the winner's games decide, twice
  // that number minus one: 1-2 gives 2 x 2 - 1 = 3 and 3-1 gives 2 x 3 - 1 = 5. The 0-0 result
  // counts as one game.
  const std::vector<std::pair<std::string, int>> best_of{
      {"29114051", 3}, {"29114052", 5}, {"29114053", 3}, {"29114054", 5}, {"29114055", 1}};
  for (const auto& [id, games] : best_of) {
    EXPECT_EQ(tournament.matches.at(id).best_of, games) << id;
    EXPECT_TRUE(tournament.matches.at(id).finished) << id;
  }
  EXPECT_EQ(tournament.matches.at("29114054").scores, (std::array<int, 2>{2, 3}));
  // The reply says 0-0 but names a winner. One game is credited to that winner, since a match
  // without games could not be finished.
  EXPECT_EQ(tournament.matches.at("29114055").scores, (std::array<int, 2>{1, 0}));
  EXPECT_EQ(history(tournament),
            (std::vector<std::pair<std::string, int>>{
                {"29114051", 0}, {"29114051", 1}, {"29114051", 1},                                  // 1-2
                {"29114052", 1}, {"29114052", 0}, {"29114052", 0}, {"29114052", 0},                 // 3-1
                {"29114053", 0}, {"29114053", 0},                                                   // 2-0
                {"29114054", 0}, {"29114054", 0}, {"29114054", 1}, {"29114054", 1}, {"29114054", 1},  // 2-3
                {"29114055", 0}}));                                                                 // 0-0
  // With all five matches finished the index equals the schedule's size, one past the last match.
  // Code that uses current_match as an index must allow for that.
  EXPECT_EQ(tournament.current_match, 5);
  // One point for each match won, five in all for the five matches. Teams with equal points keep
  // the order in which they were added, as 20431871 before 20431872.
  EXPECT_EQ(tournament.get_standings(), (std::vector<Standing>{{"20431871", 2},
                                                               {"20431872", 2},
                                                               {"20431874", 1},
                                                               {"20431873", 0},
                                                               {"20431875", 0}}));
  EXPECT_TRUE(labels_written());
}

TEST_F(ChallongeImport, IdsGivenAsTextMatchTheSameIdsGivenAsNumbers) {
  // Every id is text, except one winner_id that is a number.
  ASSERT_TRUE(load_data("challonge-text-ids-matches.json", "challonge-text-ids-participants.json"));
  EXPECT_EQ(team_ids(tournament), (std::vector<std::string>{"666", "7310021", "7310022", "7310023"}));
  EXPECT_EQ(tournament.mapping.at("GRA"), "7310022");
  EXPECT_EQ(tournament.matches.at("8820301").teams, (std::vector<std::string>{"7310021", "7310022"}));
  // The players are texts here and the winner a number. If the ids were compared without first
  // being brought to one form, 7310021 would match neither side and the winner would be lost.
  const Match& numeric_winner = tournament.matches.at("8820302");  // 0-2, winner_id 7310021
  EXPECT_EQ(numeric_winner.winner, 1);
  EXPECT_EQ(numeric_winner.scores, (std::array<int, 2>{0, 2}));
  EXPECT_EQ(history(tournament), (std::vector<std::pair<std::string, int>>{
                                     {"8820301", 0}, {"8820301", 1}, {"8820301", 1}, {"8820302", 1}, {"8820302", 1}}));
  EXPECT_EQ(tournament.current_match, 2);
  EXPECT_EQ(tournament.get_standings(),
            (std::vector<Standing>{{"7310021", 1}, {"7310022", 1}, {"7310023", 0}}));
}

TEST_F(ChallongeImport, GroupStagePlayersGoByTheirGroupPlayerIdsAndNullMeansNone) {
  ASSERT_TRUE(load_data("challonge-group-stage-matches.json", "challonge-group-stage-participants.json"));
  // The last entrant came late: group_player_ids null, no match, its own id.
  EXPECT_EQ(team_ids(tournament), (std::vector<std::string>{"666", "9377701", "9377702", "9377703", "9120004"}));
  EXPECT_EQ(tournament.teams.at("9120004").name, "Ninefold");
  EXPECT_EQ(tournament.mapping.at("ASH"), "9377701");
  EXPECT_EQ(tournament.schedule, (std::vector<std::string>{"8920001", "8920002", "8920003"}));
  // Looks the two sides up as teams, which works just when the teams are stored under the same
  // group player ids that the matches use.
  const std::vector<Team> next = tournament.get_teams_from_match_id("8920002");
  EXPECT_EQ(next[0].name, "Riverbend");
  EXPECT_EQ(next[1].name, "Ashgrove");
  EXPECT_EQ(history(tournament), (std::vector<std::pair<std::string, int>>{{"8920001", 0}, {"8920001", 0}}));
  EXPECT_EQ(tournament.get_standings(),
            (std::vector<Standing>{{"9377701", 1}, {"9377702", 0}, {"9377703", 0}, {"9120004", 0}}));
}

// ---- results replayed game by game ----

struct ResultCase {
  std::string scores_csv;
  Json winner;  // the participant id, or null
  // From here on the fields are what the match must hold after the load: series length, games won
  // by each side, and 0, 1 or WINNER_TIE.
  int best_of;
  std::array<int, 2> scores;
  int winner_code;
  std::vector<int> games;  // winning side of each game, in history order
};

TEST_F(ChallongeImport, CompleteResultsReplayOntoTheirOwnMatch) {
  // A named winner with w games gives a best of 2w - 1, so 11-4 becomes 21. Without one the games
  // are added up: 3-1 gives 4. That fails for 3-0, because a best of 3 is over at 2-0 and has no
  // room for the third game; the higher score then sets the length, 2 x 3 - 1 = 5. A 0-0 without a
  // winner goes to side 0 as one game. Sets of one game are summed, and the history still puts the
  // loser's games first instead of following the sets.
  const std::vector<ResultCase> cases{
      {"2-1", 1, 3, {2, 1}, 0, {1, 0, 0}},
      {"0-3", 2, 5, {0, 3}, 1, {1, 1, 1}},
      {"1-1", nullptr, 2, {1, 1}, WINNER_TIE, {1, 0}},
      {"0-0", 2, 1, {0, 1}, 1, {1}},
      {"0-0", nullptr, 1, {1, 0}, 0, {0}},
      {"11-4", 1, 21, {11, 4}, 0, {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"2-1", nullptr, 3, {2, 1}, 0, {1, 0, 0}},
      {"3-1", nullptr, 4, {3, 1}, 0, {1, 0, 0, 0}},
      // Scores that contradict the named winner: one game for the winner.
      {"1-2", 1, 1, {1, 0}, 0, {0}},
      {"2-2", 2, 1, {0, 1}, 1, {1}},
      // No winner named and scores no inferred best-of can hold: the series the
      // higher score decides.
      {"3-0", nullptr, 5, {3, 0}, 0, {0, 0, 0}},
      {"1-2", nullptr, 3, {1, 2}, 1, {0, 1, 1}},
      // One game a set, as Zentrel reports results.
      {"1-0,0-1,1-0", 1, 3, {2, 1}, 0, {1, 0, 0}},
      {"0-1,0-1", 2, 3, {0, 2}, 1, {1, 1}},
  };
  // Each load replaces the whole tournament, so the ids 10 and 11 can be used again in every
  // round.
  for (const ResultCase& c : cases) {
    SCOPED_TRACE(c.scores_csv + " winner " + c.winner.dump());
    // The open match follows with the same teams on swapped sides. A game too many in the replay
    // would be recorded there, where the checks at the end of the loop would find it.
    ASSERT_TRUE(load(Json::array({match_entry(10, "complete", 1, 2, c.winner, c.scores_csv),
                                  match_entry(11, "open", 2, 1)})));
    const Match& complete = tournament.matches.at("10");
    EXPECT_EQ(complete.best_of, c.best_of);
    EXPECT_EQ(complete.scores, c.scores);
    EXPECT_EQ(complete.winner, c.winner_code);
    EXPECT_TRUE(complete.finished);
    std::vector<std::pair<std::string, int>> expected_history;
    // A match's history has one entry for each game, in the order given by the case.
    for (int side : c.games) expected_history.emplace_back("10", side);
    EXPECT_EQ(history(tournament), expected_history);
    // No game fell to the next match.
    const Match& next = tournament.matches.at("11");
    EXPECT_EQ(next.scores, (std::array<int, 2>{0, 0}));
    EXPECT_FALSE(next.in_progress || next.finished);
    EXPECT_EQ(tournament.current_match, 1);
  }
}

TEST_F(ChallongeImport, ScoresThatAreNotWholeNumbersMakeTheLoadGiveFalse) {
  // Some of these do consist of whole numbers and are refused all the same: "11-4,11-5" and
  // "1-0,2-0" have a set of more than one game, and "1000-0" is too large. The others have an
  // empty part, a missing side, a space, a sign or letters. Team 1 is named as winner each time,
  // so a named winner does not make up for scores that cannot be read.
  for (const std::string scores_csv : {"11-4,11-5", "1-0,2-0", "1-0,", "", "2", "a-b", "2 -1", "2--1", "1000-0", "+2-1"}) {
    SCOPED_TRACE(scores_csv);
    EXPECT_FALSE(load(Json::array({match_entry(10, "complete", 1, 2, 1, scores_csv)})));
    EXPECT_TRUE(tournament.game_history.empty());
    // The match is in the schedule even so, because matches are added before their results are
    // replayed.
    EXPECT_EQ(tournament.schedule, (std::vector<std::string>{"10"}));
  }
  EXPECT_TRUE(labels_written()) << "automatic writing is on: the stopped import is on air too";
}

// The operator learns which match stopped the replay, why, and what is left to do;
// the import keeps what it read up to there.
TEST_F(ChallongeImport, AStoppedLoadNamesTheMatchAndWhy) {
  struct Case {
    const char* name;
    std::string scores_csv;
    // A part of the expected stop_reason; the text around it is checked separately.
    std::string why;
  };
  const Case cases[] = {
      {"several sets", "11-4,11-5,11-6",
       "its result \"11-4,11-5,11-6\" holds several sets in one score, which cannot be replayed game by game"},
      {"not a number", "a-b", "Challonge match field \"scores_csv\": \"a-b\" is not whole-number scores"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The bad result sits between two good ones, to show both what is kept from before the stop
    // and what is left undone after it.
    const ChallongeLoad result = load_result(Json::array({match_entry(10, "complete", 1, 2, 1, "2-0"),
                                                          match_entry(11, "complete", 2, 1, 1, c.scores_csv),
                                                          match_entry(12, "complete", 1, 2, 2, "0-1")}));
    EXPECT_FALSE(result.complete);
    // rfind with position 0 can match at the start alone, so this asks whether the reason begins
    // with the text. The names are in the match's own order: match 11 has team 2, Bravo, as its
    // first side.
    EXPECT_EQ(result.stop_reason.rfind("The import stopped at the match Bravo vs Alpha (Challonge match 11): ", 0), 0u)
        << result.stop_reason;
    EXPECT_NE(result.stop_reason.find(c.why), std::string::npos) << result.stop_reason;
    EXPECT_NE(result.stop_reason.find("without their results; record those by hand."), std::string::npos);
    EXPECT_EQ(tournament.schedule, (std::vector<std::string>{"10", "11", "12"}));
    // The two games of match 10 remain. Match 12 has a valid 0-1 but comes after the stop, so its
    // game is not recorded.
    EXPECT_EQ(history(tournament), (std::vector<std::pair<std::string, int>>{{"10", 0}, {"10", 0}}));
  }
  // A load that runs to its end leaves the reason empty.
  EXPECT_TRUE(load_result(Json::array({match_entry(10, "complete", 1, 2, 1, "2-0")})).stop_reason.empty());
}

TEST_F(ChallongeImport, ScheduleTakesCompleteThenOpenThenPending) {
  // The reply mixes the states on purpose. Matches are grouped by state and keep the reply's order
  // within a group, so the pending matches 1 and 5 stay in that order. Match 4 has a state outside
  // the three and is left out without failing the load.
  ASSERT_TRUE(load(Json::array({match_entry(1, "pending", 1, nullptr), match_entry(2, "open", 1, 2),
                                match_entry(3, "complete", 2, 1, 2, "1-0"),
                                match_entry(4, "awaiting_review", 1, 2), match_entry(5, "pending", 2, 1)})));
  EXPECT_EQ(tournament.schedule, (std::vector<std::string>{"3", "2", "1", "5"}));
  EXPECT_FALSE(tournament.matches.contains("4"));
  // Match 3 is finished by its 1-0, so index 1, the open match 2, is next.
  EXPECT_EQ(tournament.current_match, 1);
  EXPECT_EQ(tournament.matches.at("3").best_of, 1);
}

TEST_F(ChallongeImport, OpenSlotsHoldThePlaceholder) {
  // match_entry writes the key in every case, so it has to be erased to get a reply in which the
  // player is missing altogether.
  Json without_player2 = match_entry(3, "pending", 1, nullptr);
  without_player2["match"].erase("player2_id");
  // Three forms of an empty slot, null, an empty text and no key at all, must end as the same
  // placeholder id.
  ASSERT_TRUE(load(Json::array({match_entry(1, "pending", nullptr, 2), match_entry(2, "pending", 1, ""),
                                without_player2})));
  EXPECT_EQ(tournament.matches.at("1").teams, (std::vector<std::string>{"666", "2"}));
  EXPECT_EQ(tournament.matches.at("2").teams, (std::vector<std::string>{"1", "666"}));
  EXPECT_EQ(tournament.matches.at("3").teams, (std::vector<std::string>{"1", "666"}));
  EXPECT_EQ(tournament.get_teams_from_match_id("1")[0].name, "TBD");
}

TEST_F(ChallongeImport, GroupStagePlayersGoByTheirGroupId) {
  // Alpha has two group ids and goes by the first, 9001, not by its participant id 1. Bravo has
  // null there and keeps its own id, which is a text.
  const Json participants = Json::array({participant_entry(1, "Alpha", Json::array({9001, 9002})),
                                         participant_entry("p2", "Bravo", nullptr)});
  ASSERT_TRUE(load(Json::array({match_entry("g-1", "complete", 9001, "p2", 9001, "2-0")}), participants));
  EXPECT_EQ(team_ids(tournament), (std::vector<std::string>{"666", "9001", "p2"}));
  EXPECT_EQ(tournament.get_teams_from_match_id("g-1")[0].name, "Alpha");
  EXPECT_EQ(tournament.get_standings(), (std::vector<Standing>{{"9001", 1}, {"p2", 0}}));
}

TEST_F(ChallongeImport, TeamNamesFromDisplayNameTricodesFromName) {
  // The two names are made to differ so that their uses can be told apart: the tag in name is cut
  // to ABC, while display_name supplies the name shown.
  Json tagged = participant_entry(1, "[ABCD] Alpha Squad");
  tagged["participant"]["display_name"] = "Alpha Squad";
  const Json participants = Json::array({tagged, participant_entry(2, "Cloud Nine"), participant_entry(3, "Cloud Nine")});
  ASSERT_TRUE(load(Json::array(), participants));
  EXPECT_EQ(tournament.teams.at("1").name, "Alpha Squad");
  EXPECT_EQ(tournament.teams.at("1").tricode, "ABC");
  EXPECT_EQ(tournament.teams.at("2").tricode, "CN");
  // CN already belongs to team 2, which has the same name, so the second Cloud Nine gets CLN.
  // Tricodes have to differ because the mapping uses them as keys.
  EXPECT_EQ(tournament.teams.at("3").tricode, "CLN");
  EXPECT_EQ(tournament.mapping.at("ABC"), "1");
}

TEST_F(ChallongeImport, NameWithNothingForATricodeMakesTheLoadGiveFalse) {
  // Brackets and spaces leave no character to build a tricode from. The load stops at this
  // participant, so Alpha, which comes before it, stays in the tournament.
  const Json participants = Json::array({participant_entry(1, "Alpha"), participant_entry(2, " [ ] ")});
  EXPECT_FALSE(load(Json::array(), participants));
  EXPECT_EQ(team_ids(tournament), (std::vector<std::string>{"666", "1"}));
}

TEST_F(ChallongeImport, MatchWithoutAnIdGetsAFreshOne) {
  ASSERT_TRUE(load(Json::array({match_entry("", "open", 1, 2)})));
  ASSERT_EQ(tournament.schedule.size(), 1u);
  // The new id is not known in advance, so just its length is checked: 36 characters, that of a
  // UUID written as text.
  EXPECT_EQ(tournament.schedule[0].size(), 36u);
  EXPECT_TRUE(tournament.matches.contains(tournament.schedule[0]));
}

TEST_F(ChallongeImport, MalformedEntriesReachTheCallerAndLeaveTheTournamentAsItWas) {
  Json without_id = participant_entry(1, "Alpha");
  without_id["participant"].erase("id");
  // Four ways to break the shape: a match entry without its "match" object, a participant without
  // an id, a match id that is an array, and a result without the "matches" key.
  const std::vector<Json> poll_results{
      Json{{"matches", Json::array({Json{{"game", {}}}})}, {"participants", two_participants()}},
      Json{{"matches", Json::array()}, {"participants", Json::array({without_id})}},
      Json{{"matches", Json::array({match_entry(Json::array(), "open", 1, 2)})}, {"participants", Json::array()}},
      Json{{"participants", Json::array()}}};
  hold_a_previous_tournament();
  // Gives the mapping an entry of its own, so that the comparison below would notice if it were
  // cleared.
  tournament.mapping.set("OLD", "old-team");
  // Taken once for all rounds: each failed load must leave the tournament untouched, or the next
  // round would start from a changed one.
  const Tournament before = tournament.snapshot();
  for (const Json& poll_result : poll_results) {
    // Unlike a result that cannot be replayed, a malformed entry throws. The checks below hold
    // just when the entries are read before the old tournament is cleared.
    EXPECT_THROW(load_from_challonge(tournament, poll_result, log), RecordFormatError) << poll_result.dump();
    EXPECT_EQ(team_ids(tournament), team_ids(before));
    EXPECT_EQ(tournament.schedule, before.schedule);
    EXPECT_EQ(tournament.matches.at("old-match").scores, before.matches.at("old-match").scores);
    EXPECT_EQ(history(tournament), history(before));
    EXPECT_EQ(tournament.current_match, before.current_match);
    EXPECT_EQ(tournament.mapping, before.mapping);
  }
}

TEST(ChallongeHistory, PendingMatchesTakeTheirNamedPlayers) {
  Tournament tournament;
  Match pending("7");
  pending.teams = {"666", "666"};
  tournament.add_match(pending);
  // Called directly with a flat record, without the "match" object around it and with ids already
  // turned into text. "666" as a player leaves that side on the placeholder.
  update_match_history_from_challonge(tournament, {Json{{"id", "7"}, {"state", "pending"}, {"player1_id", "1"},
                                                       {"player2_id", "666"}}});
  EXPECT_EQ(tournament.matches.at("7").teams, (std::vector<std::string>{"1", "666"}));
}

// ---- the poll ----

TEST_F(ChallongeImport, PollAsksForMatchesThenParticipantsWithEncodedIdAndKey) {
  const std::string code = "cup/2024 fall";
  const std::string key = "s3cr3t/key?&=";
  // The replies are registered under the decoded path, while the target recorded for a request
  // keeps its encoding. That is what lets the test check both.
  service.reply("/v1/tournaments/cup/2024 fall/matches.json", 200, "[]");
  service.reply("/v1/tournaments/cup/2024 fall/participants.json", 200, "[{\"participant\": {}}]");
  service.start();
  const Json result = poll_challonge(code, key, service.base_url(), SHORT_TIMEOUTS);
  // The poll hands the entries on unchanged: a participant without any fields is not refused here
  // but left to the import.
  EXPECT_EQ(result, (Json{{"matches", Json::array()}, {"participants", Json::parse("[{\"participant\": {}}]")}}));

  const std::vector<FakeService::Request> requests = service.requests();
  ASSERT_EQ(requests.size(), 2u);
  // The slash in the code must become %2F, or it would split the path in two. In the key, & and =
  // would otherwise end or divide the query parameter.
  EXPECT_EQ(requests[0].target, "/v1/tournaments/cup%2F2024%20fall/matches.json?api_key=s3cr3t%2Fkey%3F%26%3D");
  EXPECT_EQ(requests[1].target,
            "/v1/tournaments/cup%2F2024%20fall/participants.json?api_key=s3cr3t%2Fkey%3F%26%3D");
  EXPECT_EQ(requests[0].params.find("api_key")->second, key);
}

struct PollFailureCase {
  int matches_status;
  std::string matches_body;
  int participants_status;
  std::string participants_body;
  std::string action;
  // How many requests must reach the service. A refused matches request ends the poll at 1, before
  // participants are asked for.
  std::size_t requests;
};

TEST(ChallongePoll, FailuresNameTheActionAndNeverTheKey) {
  // The "parse" cases expect two requests even when the matches body is the bad one, so both
  // replies are fetched before either is parsed. A redirect counts as a failed access and is not
  // followed. Valid JSON that is not an array, such as the errors object, is a parse failure, and
  // so is a text with a byte that is not UTF-8. Two of the bodies repeat the key, to see whether
  // it leaks into the message.
  const std::vector<PollFailureCase> cases{
      {404, "[]", 200, "[]", "access", 1},
      {401, "{\"errors\": [\"Invalid key k3y-SECRET\"]}", 200, "[]", "access", 1},
      {200, "[]", 403, "", "access", 2},
      {302, "", 200, "[]", "access", 1},
      {200, "[]", 500, "[]", "access", 2},
      {200, "<html>k3y-SECRET</html>", 200, "[]", "parse", 2},
      {200, "", 200, "[]", "parse", 2},
      {200, "[]", 200, "{\"errors\": []}", "parse", 2},
      {200, "[\"\xff\"]", 200, "[]", "parse", 2},
  };
  for (const PollFailureCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.matches_status) + " " + c.matches_body + " / " +
                 std::to_string(c.participants_status) + " " + c.participants_body);
    // A new service for each case, so that the request count starts from zero.
    FakeService service;
    service.reply(target_path(CODE, "matches"), c.matches_status, c.matches_body);
    service.reply(target_path(CODE, "participants"), c.participants_status, c.participants_body);
    service.start();
    try {
      poll_challonge(CODE, KEY, service.base_url(), SHORT_TIMEOUTS);
      // Reached when nothing was thrown. ADD_FAILURE does not leave the test, so the request count
      // and the remaining cases are still checked.
      ADD_FAILURE() << "no failure";
    } catch (const TournamentProviderFail& error) {
      EXPECT_EQ(error.actiontype, c.action);
      EXPECT_EQ(error.tournament_provider, "challonge");
      EXPECT_EQ(error.tournament_id, CODE);
      EXPECT_EQ(error.message().rfind("Error attempting to " + c.action + " spring-cup from challonge.\n\n", 0), 0u);
      EXPECT_EQ(error.message().find(KEY), std::string::npos);
      // A refused key is named as such, with the status; other failures keep their text.
      const int refused = c.matches_status == 401 || c.matches_status == 403 ? c.matches_status
                          : c.participants_status == 403                     ? c.participants_status
                                                                              : 0;
      if (refused) {
        EXPECT_EQ(error.provider_message, "Challonge answered with status " + std::to_string(refused) +
                                              ": it refused the API key. Check the key in config.cfg "
                                              "(challonge_api_key), the key file, or the installation setting "
                                              "ZENTREL_CHALLONGE_FALLBACK_KEY.");
        EXPECT_NE(error.message().find("Unable to contact the tournament server.\n\nChallonge answered with status"),
                  std::string::npos);
      } else {
        EXPECT_EQ(error.provider_message, std::nullopt);
      }
    }
    EXPECT_EQ(service.requests().size(), c.requests);
  }
}

TEST(ChallongePoll, UnreachableServiceRaisesTheNetworkErrorWithoutTheKey) {
  FakeService silent(FakeService::Mode::Silent);
  const auto started = std::chrono::steady_clock::now();
  try {
    poll_challonge(CODE, KEY, silent.base_url(), {500ms, 500ms});
    ADD_FAILURE() << "no failure";
  } catch (const NetworkError& error) {
    EXPECT_EQ(error.message().find(KEY), std::string::npos) << error.message();
    // The key travels in the query string, so an error text that quoted the request's address
    // would contain the parameter name as well.
    EXPECT_EQ(error.message().find("api_key"), std::string::npos) << error.message();
  }
  // Well above the two limits of half a second, to leave room on a slow machine, yet low enough to
  // catch a poll that hangs.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

TEST(ChallongePoll, AReplyThatTricklesInEndsAtTheDeadlineWithoutTheKey) {
  // The body is 1 + 498 + 1 = 500 bytes, just what Content-Length announces, and it is a valid
  // empty array. Time is therefore the one thing that can make this poll fail.
  TricklingService service("HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n", "[" + std::string(498, ' ') + "]",
                           100ms);
  const auto started = std::chrono::steady_clock::now();
  try {
    // The third value, one second, limits the whole request. The check below allows less than 4s,
    // under the 5s of the second value, so the poll cannot pass by running into that limit
    // instead.
    poll_challonge(CODE, KEY, service.base_url(), {2s, 5s, 1s});
    ADD_FAILURE() << "no failure";
  } catch (const NetworkError& error) {
    EXPECT_NE(error.message().find("timed out"), std::string::npos) << error.message();
    EXPECT_EQ(error.message().find(KEY), std::string::npos) << error.message();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
}

TEST_F(ChallongeImport, TheKeyAppearsInNoLogLine) {
  ASSERT_TRUE(load_data("challonge-bye-open-pending-matches.json", "challonge-bye-open-pending-participants.json"));
  // Without this the search for the key would also succeed on a log that is empty.
  EXPECT_FALSE(log_text().empty());
  EXPECT_EQ(log_text().find(KEY), std::string::npos);
}

// ---- real replies recorded by others, read from outside the repository ----

// Runs only where the recordings are (ZENTREL_FIXTURES_DIR); skipped elsewhere.
class ChallongeRecordedReplies : public ChallongeImport {
 protected:
  // The base fixture is set up first. GTEST_SKIP in SetUp keeps the test body from running, so a
  // machine without the folder reports these tests as skipped, not failed.
  void SetUp() override {
    ChallongeImport::SetUp();
    if (!std::filesystem::is_directory(recordings_dir())) {
      GTEST_SKIP() << "No recorded service replies at " << recordings_dir()
                   << " (set ZENTREL_FIXTURES_DIR to their folder to run these)";
    }
  }
  // The two recordings of a tournament share a stem and differ in the ending, "-matches.json" or
  // "-participants.json".
  bool load_recorded(const std::string& stem) {
    return import_challonge(poll(fixture(stem + "-matches.json"), fixture(stem + "-participants.json"))).complete;
  }
};

TEST_F(ChallongeRecordedReplies, SingleEliminationWithAByeOpenAndPending) {
  // Has to come before the load, as expect_bye_open_pending checks for a best of 3.
  tournament.default_best_of = 3;
  hold_a_previous_tournament();
  ASSERT_TRUE(load_recorded("challonge-se-bye-open-pending-2020"));
  expect_bye_open_pending({Entrant{"132810231", "Team 1", "T1"}, Entrant{"132810232", "Team 2", "T2"},
                           Entrant{"132810233", "Team 3", "T3"}},
                          "217044207", "217044208");
}

TEST_F(ChallongeRecordedReplies, SeveralSetsInOneResultMakeTheLoadGiveFalse) {
  hold_a_previous_tournament();
  EXPECT_FALSE(load_recorded("challonge-rr-inprogress-2018-multigame"));
  expect_several_sets_refused({"666", "82304117", "82304119", "82304121", "82383830"},
                              {"TBD", "SPO", "PAT", "SQU", "PLA"},
                              {"134553303", "134553304", "134553305", "134553306", "134553307", "134553308"},
                              "11-4,11-5,11-6");
}

TEST_F(ChallongeRecordedReplies, CompleteDoubleEliminationFromBeforeDisplayNames) {
  ASSERT_TRUE(load_recorded("challonge-de-complete-2014"));

  // Tricodes worked out by hand from each name, in the service's participant order.
  const std::vector<std::pair<std::string, std::string>> expected_teams{
      {"Shroomed", "SHR"},      {"MIOM | SFAT", "M|S"}, {"GC | Silentwolf", "G|S"}, {"Alan", "ALA"},
      {"Brandon", "BRA"},       {"Darrell", "DAR"},     {"Laudandus", "LAU"},       {"SilentSpectre", "SIL"},
      {"Bizzarro Flame", "BF"}, {"Berto", "BER"},       {"L", "LLL"},               {"Ky", "KY"},
      {"Dr. Z", "DR."},         {"garqr.com", "GCO"},   {"Germ", "GER"},            {"Anson", "ANS"},
      {"ycz", "YCZ"},           {"Delphiki", "DEL"},    {"Boback", "BOB"},          {"Skeeter", "SKE"},
      {"Snap", "SNA"},          {"DC", "DC"},           {"PSL", "PSL"},             {"Imyt", "IMY"},
      {"Bertbusdriver", "BRT"}, {"Headie Muphy", "HM"}, {"Royce", "ROY"},           {"Ghidorah", "GHI"},
      {"Glee", "GLE"},          {"Doubletiger", "DOU"}, {"Hood", "HD"},             {"Sharkboi", "SHA"},
      {"Tiamat", "TIA"},        {"Charles", "CHA"},     {"Spevak", "SPE"},          {"Ethan", "ETH"},
      {"Higgins", "HIG"},       {"Daniel C", "DAC"},    {"John G", "JG"},           {"Bombguy", "BOM"},
      {"Hostility", "HOS"}};
  // Also protects the loop below, which indexes expected_teams without a bounds check. The extra
  // team is the placeholder.
  ASSERT_EQ(tournament.teams.size(), expected_teams.size() + 1);
  std::size_t index = 0;
  for (const auto& [id, team] : tournament.teams) {
    // The placeholder is not among the expected teams; skipping it before the increment keeps
    // index in step with the participants.
    if (id == "666") continue;
    EXPECT_EQ(team.name, expected_teams[index].first) << id;
    EXPECT_EQ(team.tricode, expected_teams[index].second) << team.name;
    ++index;
  }

  // Every match is complete: the schedule is the service's order, each match
  // finished with the service's scores and winner.
  const Json matches = Json::parse(fixture("challonge-de-complete-2014-matches.json"));
  ASSERT_EQ(tournament.schedule.size(), matches.size());
  for (std::size_t position = 0; position < matches.size(); ++position) {
    const Json& expected = matches[position]["match"];
    // Ids are numbers in the recording and texts in the tournament.
    const std::string id = std::to_string(expected["id"].get<long long>());
    ASSERT_EQ(tournament.schedule[position], id);
    const Match& match = tournament.matches.at(id);
    const std::string scores = std::to_string(match.scores[0]) + "-" + std::to_string(match.scores[1]);
    EXPECT_TRUE(match.finished) << id;
    // Comparing the texts directly works because these results are plain totals. A 0-0 with a
    // winner would be stored as 1-0 and differ from its scores_csv.
    EXPECT_EQ(scores, expected["scores_csv"].get<std::string>()) << id;
    EXPECT_EQ(match.winner, expected["winner_id"] == expected["player2_id"] ? 1 : 0) << id;
  }
  EXPECT_EQ(tournament.matches.at("27089240").best_of, 3);  // 0-2
  EXPECT_EQ(tournament.matches.at("27089277").best_of, 5);  // 3-0
  EXPECT_EQ(tournament.matches.at("27089278").best_of, 5);  // 2-3
  // One past the last match, as the whole bracket is finished.
  EXPECT_EQ(tournament.current_match, 81);

  // Counts single games, not matches, and makes sure that the seven games compared next are there.
  ASSERT_EQ(tournament.game_history.size(), 194u);
  const std::vector<std::pair<std::string, int>> first_games{
      {"27089240", 1}, {"27089240", 1}, {"27089241", 0}, {"27089241", 0},
      {"27089242", 1}, {"27089242", 0}, {"27089242", 0}};
  const auto games = history(tournament);
  // The parentheses matter: with braces, std::vector would be deduced as a list of two iterators
  // instead of a copy of the range.
  EXPECT_EQ(std::vector(games.begin(), games.begin() + 7), first_games);

  const std::vector<Standing> standings = tournament.get_standings();
  // 41 rows against 42 teams: the placeholder is left out of the standings. The size also covers
  // the five rows read below.
  ASSERT_EQ(standings.size(), 41u);
  EXPECT_EQ(std::vector(standings.begin(), standings.begin() + 5),
            (std::vector<Standing>{{"18986712", 6}, {"18985686", 6}, {"18986832", 6}, {"18985618", 5},
                                   {"18986776", 4}}));
  EXPECT_EQ(standings.back(), (Standing{"18986873", 0}));
  EXPECT_TRUE(labels_written());
}

}  // namespace
