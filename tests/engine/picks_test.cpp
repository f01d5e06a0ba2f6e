/*
 * Plays short vetoes and games on a small Tournament and checks which pick each game ends up with.
 * A pick reaches a game by two routes: from the match's veto, step by step through
 * add_veto_step(), or by hand through set_game_pick(), which wins for the game it is set for.
 * game_complete() stores the pick in game_history and undo() brings a hand-set one back to the
 * match. Refused calls must leave the stored steps and default format as they were. The last tests
 * cover the pick list parser and the JSON forms of the pick records.
 */
#include "engine/errors.h"
#include "engine/pick_refused.h"
#include "engine/tournament.h"
#include "engine/veto.h"
#include "engine_test_helpers.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// The pictures stay empty, so to_dict() writes these picks with a name alone.
PickPool pool_of(const std::vector<std::string>& names) {
  PickPool pool;
  pool.called = "Map";
  for (const std::string& name : names) pool.picks.push_back({name, ""});
  return pool;
}

// One best-of-3 in play, A against B, with a pool of seven maps.
Tournament picks_tournament(const std::string& default_veto = "") {
  // M is scheduled first, so game_complete() counts for it while N waits behind. A malformed
  // default_veto throws PickRefused from here, before a test gets its tournament.
  Tournament t;
  add_teams_and_matches(t, {make_match("M", "A", "B", 3), make_match("N", "C", "D", 1)});
  t.set_pick_settings(pool_of({"Ancient", "Anubis", "Dust", "Inferno", "Mirage", "Nuke", "Vertigo"}), default_veto);
  return t;
}

// Oldest game first, with "" for a game that had neither a veto pick nor one set by hand.
std::vector<std::string> history_picks(const Tournament& t) {
  std::vector<std::string> picks;
  for (const Game& game : t.game_history) picks.push_back(game.pick);
  return picks;
}

// A veto action: a step by side 0 or 1 (-1: no side), or "undo" as its choice.
struct VetoMove {
  int side;
  // "undo" is compared before the choice is used as a name, so no row can ban or pick something
  // called "undo". The side of an undo move is ignored.
  std::string choice;
};

struct VetoCase {
  std::string name;
  std::string format;
  std::vector<VetoMove> moves;
  std::string refusal;  // of the last move; empty: every move is taken
  // Checked after the last move even when it was refused. Bans leave no entry: "ban, pick" with
  // Nuke then Dust gives just {"Dust"}.
  std::vector<std::string> game_picks;
};

// GoogleTest finds this overload through the parameter's type; without it a failing row could be
// printed as raw bytes.
void PrintTo(const VetoCase& c, std::ostream* out) { *out << c.name; }

class VetoSequence : public ::testing::TestWithParam<VetoCase> {};

// Moves before the last must succeed, since an exception from one of them escapes the loop and
// fails the test. The last move alone is measured against `refusal`.
TEST_P(VetoSequence, TakesStepsInOrderAndFillsTheGames) {
  const VetoCase& c = GetParam();
  Tournament t = picks_tournament(c.format);
  for (std::size_t index = 0; index < c.moves.size(); ++index) {
    const VetoMove& move = c.moves[index];
    const bool last = index + 1 == c.moves.size();
    const auto apply = [&] {
      if (move.choice == "undo") {
        t.undo_veto_step("M");
      } else {
        t.add_veto_step("M", move.side, move.choice);
      }
    };
    if (last && !c.refusal.empty()) {
      // A copy, so that it still holds the old steps after the refused move and can show that
      // nothing was added or removed.
      const std::vector<VetoStep> before = t.get_match("M").veto_steps;
      try {
        apply();
        // Not fatal, so the comparison of the steps below still runs and shows what the accepted
        // move changed.
        ADD_FAILURE() << "taken, expected: " << c.refusal;
      } catch (const PickRefused& refused) {
        EXPECT_EQ(refused.message(), c.refusal);
      }
      EXPECT_EQ(t.get_match("M").veto_steps, before);
    } else {
      apply();
    }
  }
  const Match match = t.get_match("M");
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ((VetoProgress{parse_veto_format(t.veto_format_of(match)), match.veto_steps}.game_picks()), c.game_picks);
  // No game has been played in these rows, so the pick in force is the one for game 1, the front
  // of the list.
  EXPECT_EQ(t.game_pick_of(match), c.game_picks.empty() ? "" : c.game_picks.front());
}

// Seven steps for the seven names of the pool: four bans and two picks leave exactly one for the
// decider.
const std::string kFull = "ban, ban, pick, pick, ban, ban, decider";

// In the full row Nuke, Dust, Ancient and Anubis are banned, Mirage and Inferno picked, so a
// decider without a name resolves to Vertigo. After "ban, decider" has banned one, six are left
// and the decider must be named. The undo row frees Dust again, which is why it can be picked as
// the last step. Row names become test names and must stay unique, without spaces.
INSTANTIATE_TEST_SUITE_P(
    Veto, VetoSequence,
    ::testing::Values(
        VetoCase{"FullSequenceTheDeciderTakesThePoolPickLeft", kFull,
                 {{0, "Nuke"}, {1, "Dust"}, {0, "Mirage"}, {1, "Inferno"}, {0, "Ancient"}, {1, "Anubis"}, {-1, ""}},
                 "", {"Mirage", "Inferno", "Vertigo"}},
        VetoCase{"DeciderNeedsANameWhileMoreThanOneIsLeft", "ban, decider", {{0, "Nuke"}, {-1, ""}},
                 "Name the decider: the pick pool does not leave exactly one.", {}},
        VetoCase{"CompleteVetoRefusesAnotherStep", "pick, decider",
                 {{1, "Dust"}, {-1, "Nuke"}, {0, "Mirage"}}, "The veto is complete.", {"Dust", "Nuke"}},
        VetoCase{"ChoiceTakenTwice", kFull, {{0, "Nuke"}, {1, "Nuke"}},
                 "\"Nuke\" is already banned or picked in this veto.", {}},
        VetoCase{"ChoiceOutsideThePool", kFull, {{0, "Cache"}}, "\"Cache\" is not in the pick pool.", {}},
        VetoCase{"BanWithoutSide", kFull, {{-1, "Nuke"}}, "A ban or a pick names the side that makes it.", {}},
        VetoCase{"EmptyChoice", kFull, {{0, "  "}}, "Name what the step bans or picks.", {}},
        VetoCase{"NoVeto", "", {{0, "Nuke"}}, "This match has no veto.", {}},
        VetoCase{"UndoTakesBackThePickAndItsGame", "ban, pick, pick",
                 {{0, "Nuke"}, {1, "Dust"}, {0, "undo"}, {1, "Mirage"}, {0, "Dust"}}, "", {"Mirage", "Dust"}},
        VetoCase{"UndoWithNothingTaken", kFull, {{0, "undo"}}, "There is no veto step to undo.", {}},
        VetoCase{"FormatIgnoresCaseAndSpaces", " BAN ,Pick,  decider ", {{0, "Nuke"}, {1, "Dust"}, {-1, "Mirage"}},
                 "", {"Dust", "Mirage"}}),
    [](const ::testing::TestParamInfo<VetoCase>& info) { return info.param.name; });

TEST(VetoFormat, RefusesUnknownStepsAndAnEarlyDecider) {
  for (const auto& [format, message] : std::vector<std::pair<std::string, std::string>>{
           {"ban, strike", "\"strike\" is no veto step: a veto is a list of ban, pick and decider, separated by commas."},
           {"ban,,pick", "\"\" is no veto step: a veto is a list of ban, pick and decider, separated by commas."},
           {"decider, ban", "A veto's decider must be its last step."}}) {
    // The try block below passes silently when nothing is thrown, so this line is the one that
    // demands the refusal.
    EXPECT_THROW(parse_veto_format(format), PickRefused) << format;
    try {
      parse_veto_format(format);
    } catch (const PickRefused& refused) {
      EXPECT_EQ(refused.message(), message);
    }
    Tournament t = picks_tournament();
    // The pool handed in is the one already set, which leaves the format as the sole reason to
    // refuse.
    EXPECT_THROW(t.set_pick_settings(t.pick_pool, format), PickRefused);
    EXPECT_THROW(t.set_match_veto("M", format), PickRefused);
    EXPECT_EQ(t.default_veto, "");
  }
}

// N has no format of its own and must keep following the default after M's has changed.
TEST(VetoFormat, MatchOwnFormatOverridesTheDefaultAndStartsAgain) {
  Tournament t = picks_tournament("ban, pick");
  t.add_veto_step("M", 0, "Nuke");
  // The step already taken was a ban under "ban, pick"; read against "pick, pick" it would turn
  // into a pick, so the steps have to go with the old format.
  t.set_match_veto("M", "pick, pick");
  EXPECT_EQ(t.veto_format_of(t.get_match("M")), "pick, pick");
  EXPECT_TRUE(t.get_match("M").veto_steps.empty());
  EXPECT_EQ(t.veto_format_of(t.get_match("N")), "ban, pick");
}

// ---------------------------------------------------------------------------
// Game picks: what each game was played on, kept in the history, restored by undo.

TEST(GamePicks, EachGameKeepsItsPickAndTheNextStartsWithout) {
  Tournament t = picks_tournament();
  t.set_game_pick("M", "  Dust ");
  EXPECT_EQ(t.game_pick_of(t.get_match("M")), "Dust");
  t.game_complete(0);
  EXPECT_EQ(t.game_history.back().pick, "Dust");
  EXPECT_EQ(t.game_pick_of(t.get_match("M")), "");
  // This name is not in the pool: a pick set by hand may be any text, unlike a veto step.
  t.set_game_pick("M", "Free text map");
  // Side 1 has to win here to make it 1-1; at 2-0 the best-of-3 would be over before a third game.
  t.game_complete(1);
  t.game_complete(0);  // no pick set
  EXPECT_EQ(history_picks(t), (std::vector<std::string>{"Dust", "Free text map", ""}));
}

TEST(GamePicks, VetoFillsTheGamesInOrderAndAHandSetPickWins) {
  Tournament t = picks_tournament("pick, pick, decider");
  t.add_veto_step("M", 0, "Dust");
  t.add_veto_step("M", 1, "Nuke");
  t.add_veto_step("M", -1, "Mirage");
  t.game_complete(0);
  t.set_game_pick("M", "Inferno");  // replaces the veto's Nuke for game 2
  t.game_complete(1);
  // Veto picks are matched to games by position, not used up in turn: game 3 gets the third one
  // although Nuke was never played.
  EXPECT_EQ(t.game_pick_of(t.get_match("M")), "Mirage");
  t.game_complete(0);
  EXPECT_EQ(history_picks(t), (std::vector<std::string>{"Dust", "Inferno", "Mirage"}));
}

// Undoing a game must also tell the two sources of its pick apart, as only a hand-set one belongs
// in the match's `pick` field.
TEST(GamePicks, UndoRestoresTheGamePickWithTheGame) {
  Tournament t = picks_tournament("pick, pick");
  t.add_veto_step("M", 0, "Dust");
  t.add_veto_step("M", 1, "Nuke");
  t.game_complete(0);  // Dust, from the veto
  t.set_game_pick("M", "Ancient");
  t.game_complete(1);  // Ancient, by hand
  t.undo();
  EXPECT_EQ(t.get_match("M").pick, "Ancient");
  EXPECT_EQ(t.game_pick_of(t.get_match("M")), "Ancient");
  t.undo();
  // The veto's own pick stays the veto's: no hand-set pick comes back for it.
  EXPECT_EQ(t.get_match("M").pick, "");
  EXPECT_EQ(t.game_pick_of(t.get_match("M")), "Dust");
  // Steps come off last first, Nuke and then Dust, after which game 1 has no pick from either
  // source.
  t.undo_veto_step("M");
  t.undo_veto_step("M");
  EXPECT_EQ(t.game_pick_of(t.get_match("M")), "");
}

TEST(GamePicks, APickIsOneLine) {
  Tournament t = picks_tournament();
  EXPECT_THROW(t.set_game_pick("M", "Dust\nNuke"), PickRefused);
  EXPECT_THROW(t.add_veto_step("M", 0, "a\rb"), PickRefused);
  // An unknown match id is reported as a missing resource, not as a refused pick.
  EXPECT_THROW(t.set_game_pick("nope", "Dust"), ResourceNotFound);
}

TEST(PickList, OneNameALineWithoutBlanksOrRepeats) {
  // Covers a CRLF line end, padding, an empty line, a repeated name and a line holding just a tab.
  // First appearances keep their order.
  const std::vector<PoolPick> picks = parse_pick_list("Dust\r\n  Nuke  \n\nDust\n\t\nMirage");
  std::vector<std::string> names;
  for (const PoolPick& pick : picks) names.push_back(pick.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Dust", "Nuke", "Mirage"}));
  EXPECT_TRUE(parse_pick_list("").empty());
}

// ---------------------------------------------------------------------------
// The records' new keys: written only when set, read back alike.

TEST(PickRecords, NewKeysOnlyWhenSetAndEveryFieldRoundTrips) {
  Game game;
  game.match = "M";
  EXPECT_FALSE(game.to_dict().contains("pick"));
  game.pick = "Dust";
  EXPECT_EQ(Game::from_dict(game.to_dict()), game);

  Team team = make_team("A", "Alpha", "ALP");
  EXPECT_FALSE(team.to_dict(true).contains("players"));
  // The second player has empty pronouns and picture, so the dump below must leave both keys out.
  team.players = {{"Ana", "she/her", "/pics/ana.png"}, {"Bo", "", ""}};
  EXPECT_EQ(team.to_dict()["players"].dump(),
            R"([{"name":"Ana","pronouns":"she/her","picture":"/pics/ana.png"},{"name":"Bo"}])");
  EXPECT_EQ(Team::from_dict(team.to_dict()), team);

  Match match = make_match("M", "A", "B", 3);
  for (const char* key : {"veto", "pick", "veto_steps"}) EXPECT_FALSE(match.to_dict(true).contains(key)) << key;
  match.veto = "ban, decider";
  match.pick = "Nuke";
  // Side -1 is written by omitting "side", and the round trip below shows that a missing side
  // reads back as -1.
  match.veto_steps = {{1, "Dust"}, {-1, "Nuke"}};
  EXPECT_EQ(match.to_dict(true)["veto_steps"].dump(), R"([{"side":1,"choice":"Dust"},{"choice":"Nuke"}])");
  // The current pick belongs to the state form, while the veto format appears in the short form
  // too.
  EXPECT_FALSE(match.to_dict(false).contains("pick"));
  EXPECT_EQ(match.to_dict(false)["veto"], "ban, decider");
  EXPECT_EQ(Match::from_dict(match.to_dict(true)), match);

  PickPool pool = pool_of({"Dust", "Nuke"});
  pool.picks[1].picture = "/maps/nuke.png";
  EXPECT_EQ(pool.to_dict().dump(), R"({"called":"Map","picks":[{"name":"Dust"},{"name":"Nuke","picture":"/maps/nuke.png"}]})");
  EXPECT_EQ(PickPool::from_dict(pool.to_dict()), pool);
}

// Each text is valid JSON, so the exception comes from from_dict() and not from the parser.
TEST(PickRecords, WrongTypesAreRecordFormatErrors) {
  EXPECT_THROW(Team::from_dict(Json::parse(R"({"players": "Ana"})")), RecordFormatError);
  EXPECT_THROW(Team::from_dict(Json::parse(R"({"players": [{"name": 3}]})")), RecordFormatError);
  EXPECT_THROW(Match::from_dict(Json::parse(R"({"veto_steps": [{"side": "blue"}]})")), RecordFormatError);
  EXPECT_THROW(PickPool::from_dict(Json::parse(R"({"picks": {}})")), RecordFormatError);
  EXPECT_THROW(Game::from_dict(Json::parse(R"({"pick": 1})")), RecordFormatError);
}

}  // namespace
