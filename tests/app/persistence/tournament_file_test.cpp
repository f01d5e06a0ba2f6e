/*
 * Checks the tournament file from both sides: the exact text a save writes and the state a load
 * brings back. There are two kinds of save, a plain one with the set-up and one with the results
 * added. The fixture fills one tournament with values away from the defaults and leaves a second
 * unfilled; tests save the first, load into the second and compare. Optional parts such as picks,
 * crew and bracket source are written only when set. Damaged files must raise an error naming the
 * file and leave the open tournament as it was.
 */
#include "app/startup/app_errors.h"
#include "app/startup/folders.h"
#include "app/persistence/tournament_file.h"
#include "app/persistence/tournament_setup.h"
#include "support/test_helpers.h"
#include "engine/tournament.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Non-ASCII in names, including a character above U+FFFF.
const std::string NORDIC = "\xC3\x85lborg W\xC3\xB6lfe \xF0\x9F\x90\xBA";
const std::string CJK = "\xE6\x88\xA6 Team";

PointsConfig points(int win, int tie, int loss) {
  PointsConfig rule;
  rule.set("win", win);
  rule.set("tie", tie);
  rule.set("loss", loss);
  return rule;
}

Match match(const std::string& id, const std::string& a, const std::string& b, int best_of) {
  Match m(id);
  m.teams = {a, b};
  m.best_of = best_of;
  return m;
}

// Every field away from its default: reordered schedule, finished, in-progress
// and open matches, manual points, own points rule and best-of, own placeholder.
void fill(Tournament& t) {
  // Ids are fixed so that tests can name them; the points start off unequal, one of them negative,
  // so a load that drops or clamps them is noticed.
  t.add_team(Team{"t1", NORDIC, "\xC3\x85WL", 5, "/img/big one.png", "/img/small1.png"});
  t.add_team(Team{"t2", CJK, "ZHN", -2, "relative/big2.png", "relative/small2.png"});
  t.add_team(Team{"t3", "Third", "THR", 1, "", ""});
  t.add_match(match("m1", "t1", "t2", 3));
  t.add_match(match("m2", "t2", "t3", 1));
  t.add_match(match("m3", "t1", "t3", 2));
  t.add_match(match("m4", "t3", PLACEHOLDER_ID, 5));
  ASSERT_TRUE(t.swap_matches(1, 2));  // schedule m1, m3, m2, m4
  // The games go to whichever match is current in the schedule, so their order decides the
  // results. Best of 3: 1-0, 1-1, 2-1 ends m1. Best of 2: 0-1, 1-1 ends m3 in a tie. Best of 1:
  // one game ends m2 and leaves m4, at index 3, current.
  t.game_complete(0);
  t.game_complete(1);
  t.game_complete(0);  // m1 2-1
  t.game_complete(1);
  t.game_complete(0);  // m3 1-1 tie
  t.game_complete(1);  // m2 0-1, m4 in play
  // Index 1 is the second game played, a game of m1; only this one gets a score by hand.
  t.game_history[1].scores = {4, 2};
  t.edit_points(points(3, 1, 0));
  t.set_default_best_of(5);
  t.edit_team(Team{PLACEHOLDER_ID, "Open slot", "OPN", 0, "/abs/big.png", "/abs/tbd.png"});
}

std::vector<Team> teams_without_placeholder(const Tournament& t) {
  std::vector<Team> teams;
  // t.teams holds the placeholder among the rest; it is left out here because it is compared on
  // its own as placeholder_team.
  for (const auto& [id, team] : t.teams) {
    if (id != PLACEHOLDER_ID) teams.push_back(team);
  }
  return teams;
}

// Compares part by part so that a failure names the part that differs. bracket_source is not among
// them; a test that sets it compares it itself.
void expect_same_tournament(const Tournament& actual, const Tournament& expected) {
  EXPECT_EQ(teams_without_placeholder(actual), teams_without_placeholder(expected));
  EXPECT_TRUE(actual.matches == expected.matches);
  EXPECT_EQ(actual.schedule, expected.schedule);
  EXPECT_EQ(actual.current_match, expected.current_match);
  EXPECT_EQ(actual.game_history, expected.game_history);
  EXPECT_TRUE(actual.pts_config == expected.pts_config);
  EXPECT_EQ(actual.default_best_of, expected.default_best_of);
  EXPECT_EQ(actual.placeholder_team, expected.placeholder_team);
  EXPECT_EQ(actual.pick_pool, expected.pick_pool);
  EXPECT_EQ(actual.default_veto, expected.default_veto);
  EXPECT_EQ(actual.crew, expected.crew);
}

// Picks, veto and rosters on top of fill(): a pool with a picture, a default
// veto and one match's own, veto steps, a hand-set pick and picked games.
void fill_picks(Tournament& t) {
  PickPool pool;
  pool.called = "Map";
  pool.picks = {{"Dust", "/maps/dust.png"}, {"Nuke", ""}, {"Mirage", ""}};
  t.set_pick_settings(pool, "ban, pick, decider");
  // m4 gets a format of its own in place of the default and is still in play, with one of its two
  // steps taken.
  t.set_match_veto("m4", "pick, pick");
  t.add_veto_step("m4", 1, "Nuke");
  t.set_game_pick("m4", "Mirage");
  t.game_history[0].pick = "Dust";
  Team team = t.get_team("t1");
  team.players = {{"Ana", "she/her", "/pics/ana.png"}, {"Bo", "", ""}};
  t.edit_team(team);
}

class TournamentFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both get the same data folder, so default paths in the two are equal and differences come
    // from the file alone. loaded is not filled: results and teams it has after a load were read
    // from the file.
    setup(original, data.path());
    fill(original);
    setup(loaded, data.path());
  }
  std::string path(const std::string& name) const { return data.file(name); }

  TempFolder data;
  Tournament original;
  Tournament loaded;
};

TEST_F(TournamentFile, TheEmptyTournamentIsWrittenExactly) {
  Tournament empty;
  setup(empty, data.path());
  // A save without the third argument is a plain one, hence no current_match or game_history. The
  // placeholder is written under its own key while teams stays empty, and its icon is named in
  // full under the data folder.
  save_to(empty, path("default-tournament.json"));
  EXPECT_EQ(read_text(path("default-tournament.json")),
            R"({"teams": [], "matches": [], "schedule": [], "default_best_of": 1, "placeholder_team": )"
            R"({"id": "666", "name": "TBD", "tricode": "TBD", "logo_big": "", "logo_small": ")" +
                data.path() + R"(/static/tbd-team-icon.png"}, "pts_config": {"win": 1, "tie": 0, "loss": 0}})");
}

TEST_F(TournamentFile, SavingAddsJsonUnlessTheNameEndsWithIt) {
  // The ending is compared with case and only at the very end: finals.json stays, while upper.JSON
  // and archive.json.bak get .json added. save_to() returns the path it really wrote, so callers
  // must use that and not the name they gave.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"finals", "finals.json"},
      {"finals.json", "finals.json"},
      {"upper.JSON", "upper.JSON.json"},
      {"archive.json.bak", "archive.json.bak.json"},
  };
  for (const auto& [given, written] : cases) {
    EXPECT_EQ(save_to(original, path(given)), path(written)) << given;
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path(written)))) << given;
  }
}

TEST_F(TournamentFile, KeysAndRecordsAreWrittenInTheirOrder) {
  // top, team and match are the keys expected in the file, in its first team and in its first
  // match, for each kind of save.
  struct Case {
    bool savestate;
    std::vector<std::string> top, team, match;
  };
  const std::vector<Case> cases = {
      {false,
       {"teams", "matches", "schedule", "default_best_of", "placeholder_team", "pts_config"},
       {"id", "name", "tricode", "logo_big", "logo_small"},
       {"id", "teams", "best_of"}},
      {true,
       {"teams", "matches", "schedule", "default_best_of", "placeholder_team", "current_match", "game_history",
        "pts_config"},
       {"id", "name", "tricode", "points", "logo_big", "logo_small"},
       {"id", "teams", "scores", "best_of", "finished", "in_progress", "winner"}},
  };
  // Walks the keys as parsed, so it shows the file's order only because Json keeps insertion order
  // rather than sorting.
  const auto keys = [](const Json& object) {
    std::vector<std::string> names;
    for (const auto& [key, value] : object.items()) names.push_back(key);
    return names;
  };
  for (const Case& c : cases) {
    const Json file = Json::parse(read_text(save_to(original, path("order"), c.savestate)));
    EXPECT_EQ(keys(file), c.top);
    EXPECT_EQ(keys(file["teams"][0]), c.team);
    EXPECT_EQ(keys(file["matches"][0]), c.match);
    EXPECT_EQ(keys(file["placeholder_team"]),
              (std::vector<std::string>{"id", "name", "tricode", "logo_big", "logo_small"}));
    EXPECT_EQ(file["teams"].size(), 3u);  // the placeholder stays out of "teams"
    // Matches in the order they were added; the schedule in playing order.
    EXPECT_EQ(file["matches"][1]["id"], "m2");
    EXPECT_EQ(file["schedule"], Json::parse(R"(["m1", "m3", "m2", "m4"])"));
  }
}

TEST_F(TournamentFile, AStateSaveLoadsBackEverything) {
  const std::string written = save_to(original, path("state"), true);
  const std::string text = read_text(written);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_NE(text.find(R"(\u00c5lborg W\u00f6lfe \ud83d\udc3a)"), std::string::npos) << text;
  load_from(loaded, written);
  expect_same_tournament(loaded, original);
  EXPECT_EQ(loaded.current_match, 3);
  EXPECT_EQ(loaded.get_team("t1").name, NORDIC);
}

TEST_F(TournamentFile, PicksVetoAndRostersLoadBackAndAFileWithoutThemStaysByteForByte) {
  const std::string without = read_text(save_to(original, path("without"), true));
  load_from(loaded, path("without.json"));
  // Saving what was loaded must give the same bytes, so loading adds no key for parts the file
  // lacks.
  EXPECT_EQ(read_text(save_to(loaded, path("again"), true)), without);
  // Each key is searched with its quotes, so "pick" does not match "pick_pool" nor "veto" match
  // "default_veto".
  for (const char* key : {"pick_pool", "default_veto", "players", "veto", "pick"}) {
    EXPECT_EQ(without.find(std::string("\"") + key + "\""), std::string::npos) << key;
  }

  fill_picks(original);
  const std::string with = read_text(save_to(original, path("with"), true));
  // An empty picture leaves its key out, so only Dust has one.
  EXPECT_NE(with.find(R"("pts_config": {"win": 3, "tie": 1, "loss": 0}, "pick_pool": {"called": "Map", "picks": )"
                      R"([{"name": "Dust", "picture": "/maps/dust.png"}, {"name": "Nuke"}, {"name": "Mirage"}]}, )"
                      R"("default_veto": "ban, pick, decider"})"),
            std::string::npos)
      << with;
  EXPECT_NE(with.find(R"("veto": "pick, pick", "pick": "Mirage", "veto_steps": [{"side": 1, "choice": "Nuke"}])"),
            std::string::npos)
      << with;
  load_from(loaded, path("with.json"));
  expect_same_tournament(loaded, original);

  // A plain save keeps the set-up (pool, formats, rosters), not the veto's progress.
  load_from(loaded, save_to(original, path("plain-with")));
  EXPECT_EQ(loaded.pick_pool, original.pick_pool);
  EXPECT_EQ(loaded.get_match("m4").veto, "pick, pick");
  EXPECT_TRUE(loaded.get_match("m4").veto_steps.empty());
  EXPECT_EQ(loaded.get_team("t1").players, original.get_team("t1").players);

  // Opening a file without them leaves none of the open tournament's behind.
  load_from(loaded, path("without.json"));
  EXPECT_TRUE(loaded.pick_pool.empty());
  EXPECT_EQ(loaded.default_veto, "");
}

TEST_F(TournamentFile, APlainSaveLoadsBackTheSetUpWithoutResults) {
  load_from(loaded, save_to(original, path("plain")));
  EXPECT_EQ(loaded.current_match, 0);
  EXPECT_TRUE(loaded.game_history.empty());
  EXPECT_EQ(loaded.schedule, original.schedule);
  for (const auto& [id, m] : loaded.matches) {
    const Match& saved = original.matches.at(id);
    EXPECT_EQ(m.teams, saved.teams);
    EXPECT_EQ(m.best_of, saved.best_of);
    EXPECT_EQ(m.scores, (std::array<int, 2>{0, 0})) << id;
    EXPECT_FALSE(m.finished || m.in_progress) << id;
    EXPECT_EQ(m.winner, WINNER_NONE) << id;
  }
  const auto teams = teams_without_placeholder(loaded);
  ASSERT_EQ(teams.size(), 3u);
  for (std::size_t i = 0; i < teams.size(); ++i) {
    // Teams are compared whole with their points set to zero: t1, for one, starts at 5 and plays
    // games before the save, but a plain file has no points key.
    Team expected = teams_without_placeholder(original)[i];
    expected.points = 0;
    EXPECT_EQ(teams[i], expected);
  }
  EXPECT_TRUE(loaded.pts_config == original.pts_config);
  EXPECT_EQ(loaded.default_best_of, 5);
  EXPECT_EQ(loaded.placeholder_team, original.placeholder_team);
}

TEST_F(TournamentFile, AShippedPlaceholderIconIsTakenFromTheDataFolder) {
  // A stored name that begins with static gets the data folder put in front, whatever follows
  // those letters, so staticky.png is joined to it as well. An absolute path and a name with
  // static further in are used as stored.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"static/tbd-team-icon.png", data.path() + "/static/tbd-team-icon.png"},
      {"staticky.png", data.path() + "/staticky.png"},  // a plain prefix test
      {"/opt/icons/tbd.png", "/opt/icons/tbd.png"},
      {"icons/static/tbd.png", "icons/static/tbd.png"},
  };
  for (const auto& [stored, used] : cases) {
    write_text(path("p.json"),
               Json{{"placeholder_team", {{"id", "666"}, {"name", "TBD"}, {"logo_small", stored}}}}.dump());
    load_from(loaded, path("p.json"));
    EXPECT_EQ(loaded.get_placeholder_team().logo_small, used) << stored;
    // A placeholder with content in the file counts as set on purpose, even with the default's id
    // and name.
    EXPECT_FALSE(loaded.placeholder_is_default);
  }
}

TEST_F(TournamentFile, MissingKeysFallBackAsDocumented) {
  // Both are set away from the defaults first, which shows two different rules: an empty
  // pts_config leaves the win points at 3, while a missing default_best_of goes to 1 and not to
  // the 7 set here.
  loaded.edit_points(points(3, 1, 0));
  loaded.set_default_best_of(7);
  write_text(path("sparse.json"),
             R"({"teams": [{"id": "666", "name": "Fake"}, {"id": "a", "name": "A"}, {"name": "No id"}],)"
             R"( "placeholder_team": {}, "pts_config": {}})");
  load_from(loaded, path("sparse.json"));
  const auto teams = teams_without_placeholder(loaded);
  ASSERT_EQ(teams.size(), 2u);  // the "666" entry is skipped
  EXPECT_EQ(teams[0].id, "a");
  EXPECT_EQ(teams[1].id.size(), 36u);  // a fresh id
  EXPECT_EQ(loaded.get_points_config("win"), 3);
  EXPECT_EQ(loaded.default_best_of, 1);
  // An empty placeholder_team object counts as none and gives the default placeholder.
  EXPECT_EQ(loaded.placeholder_team, loaded.default_placeholder_team);
  EXPECT_TRUE(loaded.placeholder_is_default);
  EXPECT_EQ(loaded.current_match, 0);
}

// The crew's keys come last, each only when set: the casters and the break
// texts with every save, the countdown (the day's state) with the results.
TEST_F(TournamentFile, TheCrewIsKeptUnderItsOwnKeysOnlyWhenSet) {
  const std::string without_crew = read_text(save_to(original, path("without"), true));
  original.crew.casters = {{"Ada Lane", "@adalane", "she/her"}, {"Bo Park", "", ""}};
  original.crew.break_title = "Starting soon";
  original.crew.countdown.set_end(1'800'000'000'000, 0);
  const std::string with_crew = read_text(save_to(original, path("with"), true));
  // Without its last character, the closing brace, the earlier text must open the new one
  // unchanged; what follows from that point is then exactly the crew's keys. Empty handle and
  // pronouns are left out, as for Bo Park, but an empty break message is written.
  EXPECT_EQ(with_crew.substr(0, without_crew.size() - 1), without_crew.substr(0, without_crew.size() - 1));
  EXPECT_EQ(with_crew.substr(without_crew.size() - 1),
            R"(, "casters": [{"name": "Ada Lane", "handle": "@adalane", "pronouns": "she/her"}, {"name": "Bo Park"}], )"
            R"("break_screen": {"title": "Starting soon", "message": ""}, )"
            R"("countdown": {"running": true, "ends_at_ms": 1800000000000}})");

  load_from(loaded, path("with.json"));
  EXPECT_EQ(loaded.crew, original.crew);
  load_from(loaded, save_to(original, path("plain")));
  EXPECT_EQ(loaded.crew.casters, original.crew.casters);
  EXPECT_EQ(loaded.crew.break_title, "Starting soon");
  EXPECT_FALSE(loaded.crew.countdown.set) << "a plain save keeps no countdown";

  // With the crew back at its defaults the keys go again, so the text equals the first save.
  original.crew = Crew();
  EXPECT_EQ(read_text(save_to(original, path("cleared"), true)), without_crew);
}

// Each group of later keys keeps its place when they all come together.
TEST_F(TournamentFile, PicksTheCrewAndTheBracketSourceTogetherKeepTheirOrderAndLoadBack) {
  fill_picks(original);
  original.crew.casters = {{"Ada Lane", "@adalane", "she/her"}};
  original.crew.countdown.set_end(1'800'000'000'000, 0);
  original.bracket_source = BracketSource{"challonge", "spring-cup", true};
  const std::string text = read_text(save_to(original, path("all"), true));
  const Json file = Json::parse(text);
  std::vector<std::string> keys;
  for (const auto& [key, value] : file.items()) keys.push_back(key);
  ASSERT_GE(keys.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(keys.end() - 6, keys.end()),
            (std::vector<std::string>{"pts_config", "pick_pool", "default_veto", "casters", "countdown",
                                      "bracket_source"}));

  load_from(loaded, path("all.json"));
  expect_same_tournament(loaded, original);
  EXPECT_EQ(loaded.bracket_source, original.bracket_source);
  EXPECT_EQ(read_text(save_to(loaded, path("again"), true)), text);
}

TEST_F(TournamentFile, ABadFileIsRefusedWithItsNameAndTheTournamentStaysAsItWas) {
  // loaded is filled first, so that a load that fails halfway has something to damage; the
  // snapshot is what it is held against after every case.
  load_from(loaded, save_to(original, path("good"), true));
  const Tournament before = loaded.snapshot();
  make_folder(path("folder.json"));
  // in_message lists pieces the error text must contain. kind is compared with error.kind(), which
  // can name another error although the exception caught is a TournamentFileError each time; rows
  // without it expect the default.
  struct Case {
    const char* label;
    std::optional<std::string> content;  // nothing: the file is not written
    std::string file;
    std::vector<std::string> in_message;
    std::string kind = "TournamentFileError";
  };
  const std::vector<Case> cases = {
      {"missing file", std::nullopt, "missing.json", {"does not exist"}},
      {"a folder", std::nullopt, "folder.json", {"folder"}},
      {"empty file", "", "bad.json", {"not valid JSON", "empty"}},
      {"truncated JSON",
       "{\"teams\": [\n  {\"id\": \"a\", \"name\": \"W\xC3\xB6lfe\"},\n  {\"id\": \"b\"",
       "bad.json",
       {"not valid JSON", "line 3, column 13"}},
      {"columns count characters", "{\"name\": \"\xC3\xA9\xC3\xA9\" x}", "bad.json", {"line 1, column 15"}},
      {"an array", R"([{"teams": []}])", "bad.json", {"array", "not an object"}},
      {"points as text",
       R"({"teams": [{"id": "a"}, {"id": "b", "points": "3"}]})",
       "bad.json",
       {"entry 2 of \"teams\" (id \"b\")", "points"},
       "RecordFormatError"},
      {"a team that is not an object",
       R"({"teams": ["Alpha"]})",
       "bad.json",
       {"entry 1 of \"teams\""},
       "RecordFormatError"},
      {"teams not a list", R"({"teams": "Alpha"})", "bad.json", {"\"teams\" must be a list"}},
      {"a match without id",
       R"({"matches": [{"id": "m1"}, {"teams": ["a", "b"]}], "schedule": ["m1"]})",
       "bad.json",
       {"entry 2 of \"matches\" has no \"id\""}},
      {"a repeated match id",
       R"({"matches": [{"id": "m1"}, {"id": "m1"}], "schedule": ["m1", "m1"]})",
       "bad.json",
       {"entry 2 of \"matches\" (id \"m1\")", "repeats"},
       "MatchScheduleDesync"},
      {"a broken match",
       R"({"matches": [{"id": "m1", "scores": [1]}], "schedule": ["m1"]})",
       "bad.json",
       {"scores"},
       "RecordFormatError"},
      {"current_match past the end",
       R"({"matches": [{"id": "m1"}], "schedule": ["m1"], "current_match": 2})",
       "bad.json",
       {"\"current_match\" is 2", "between 0 and 1"}},
      {"current_match negative", R"({"current_match": -1})", "bad.json", {"\"current_match\" is -1"}},
      {"current_match not a number", R"({"current_match": "1"})", "bad.json", {"\"current_match\"", "whole number"}},
      {"schedule names an unknown match",
       R"({"matches": [{"id": "m1"}], "schedule": ["m1", "m9"]})",
       "bad.json",
       {"\"m9\"", "not in \"matches\""}},
      {"a match left out of the schedule",
       R"({"matches": [{"id": "m1"}, {"id": "m2"}], "schedule": ["m1"]})",
       "bad.json",
       {"\"m2\" is not in \"schedule\""}},
      {"a game of an unknown match",
       R"({"matches": [{"id": "m1"}], "schedule": ["m1"], "game_history": [{"match": "m7", "winner": 0}]})",
       "bad.json",
       {"entry 1 of \"game_history\"", "\"m7\""}},
      {"points rule not a number", R"({"pts_config": {"win": "three"}})", "bad.json", {"\"pts_config\" \"win\""}},
      {"a veto format it cannot read", R"({"default_veto": "ban, strike"})", "bad.json",
       {"\"default_veto\"", "\"strike\" is no veto step"}, "PickRefused"},
      {"a match's veto format it cannot read",
       R"({"matches": [{"id": "m1", "veto": "decider, ban"}], "schedule": ["m1"]})", "bad.json",
       {"match \"m1\"'s \"veto\"", "decider must be its last step"}, "PickRefused"},
      {"a pick pool that is no object", R"({"pick_pool": ["Dust"]})", "bad.json", {"\"pick_pool\""},
       "RecordFormatError"},
      {"players not a list", R"({"teams": [{"id": "a", "players": "Ana"}]})", "bad.json",
       {"entry 1 of \"teams\" (id \"a\")", "players"}, "RecordFormatError"},
      {"casters not a list", R"({"casters": {"name": "Ada"}})", "bad.json", {"\"casters\" must be a list"}},
      {"a caster's name not text",
       R"({"casters": [{"name": "Ada"}, {"name": 7}]})",
       "bad.json",
       {"entry 2 of \"casters\"", "name"},
       "RecordFormatError"},
      {"break screen not an object", R"({"break_screen": "Soon"})", "bad.json", {"\"break_screen\""}, "RecordFormatError"},
      {"countdown end not a number",
       R"({"countdown": {"running": true, "ends_at_ms": "soon"}})",
       "bad.json",
       {"\"countdown\"", "ends_at_ms"},
       "RecordFormatError"},
      {"bad UTF-8", "{\"teams\": [{\"name\": \"\xC3(\"}]}", "bad.json", {"not valid JSON"}},
      {"a number too large",
       "{\"teams\": [],\n \"default_best_of\": 1e999}",
       "bad.json",
       {"not valid JSON", "number out of range at line 2, column 21: 1e999 is too large"}},
      {"a bracket source without its code",
       R"({"bracket_source": {"provider": "challonge"}})",
       "bad.json",
       {"\"bracket_source\" needs a text \"code\""}},
      {"a bracket source whose follow is not true or false",
       R"({"bracket_source": {"provider": "faceit", "code": "c1", "follow": "yes"}})",
       "bad.json",
       {"\"follow\" must be true or false"}},
      {"a bracket source whose report is not true or false",
       R"({"bracket_source": {"provider": "startgg", "code": "c1", "report": 1}})",
       "bad.json",
       {"\"report\" must be true or false"}},
  };
  for (const Case& c : cases) {
    // Rows without content write nothing: missing.json is never created and folder.json is the
    // folder made above. The others overwrite the same bad.json.
    if (c.content) write_text(path(c.file), *c.content);
    try {
      load_from(loaded, path(c.file));
      // Reached only when the load raises nothing. An exception of another type is not caught
      // below and ends the test as a failure.
      ADD_FAILURE() << c.label << ": loaded";
    } catch (const TournamentFileError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(path(c.file)), std::string::npos) << c.label << ": " << message;
      for (const std::string& part : c.in_message) {
        EXPECT_NE(message.find(part), std::string::npos) << c.label << ": " << message;
      }
      EXPECT_EQ(error.kind(), c.kind) << c.label;
    }
    expect_same_tournament(loaded, before);
  }
}

// Only an imported tournament has the key; every other file is written as before.
TEST_F(TournamentFile, TheBracketSourceIsKeptAfterEverythingElseOnlyWhenThereIsOne) {
  const std::string without = read_text(save_to(original, path("without")));
  original.bracket_source = BracketSource{"challonge", "spring-cup", false};
  const std::string with = read_text(save_to(original, path("with"), true));
  const std::string key = R"(, "bracket_source": {"provider": "challonge", "code": "spring-cup", "follow": false}})";
  ASSERT_GE(with.size(), key.size());
  // key ends with two braces, the source's and the file's own, so matching the tail shows that
  // nothing comes after bracket_source.
  EXPECT_EQ(with.substr(with.size() - key.size()), key);
  EXPECT_EQ(without.find("bracket_source"), std::string::npos);

  load_from(loaded, path("with.json"));
  EXPECT_EQ(loaded.bracket_source, original.bracket_source);
  load_from(loaded, path("without.json"));
  EXPECT_FALSE(loaded.bracket_source) << "the file read before leaves nothing behind";
  write_text(path("follow.json"), R"({"bracket_source": {"provider": "faceit", "code": "c1"}})");
  load_from(loaded, path("follow.json"));
  // follow is optional in the file and counts as true when missing.
  EXPECT_EQ(loaded.bracket_source, (BracketSource{"faceit", "c1", true}));
}

// "report" is written only while on: a file of a tournament that never reported stays as it was.
TEST_F(TournamentFile, ReportingIsKeptInTheBracketSourceOnlyWhileOn) {
  original.bracket_source = BracketSource{"startgg", "spring-cup", true};
  const std::string off = read_text(save_to(original, path("off"), true));
  // Taking the text from the last bracket_source key to the end checks the closing braces too, and
  // that no other key follows.
  EXPECT_EQ(off.substr(off.rfind(", \"bracket_source\"")),
            R"(, "bracket_source": {"provider": "startgg", "code": "spring-cup", "follow": true}})");
  original.bracket_source->report = true;
  const std::string on = read_text(save_to(original, path("on"), true));
  EXPECT_EQ(on.substr(on.rfind(", \"bracket_source\"")),
            R"(, "bracket_source": {"provider": "startgg", "code": "spring-cup", "follow": true, "report": true}})");

  load_from(loaded, path("on.json"));
  EXPECT_EQ(loaded.bracket_source, original.bracket_source);
  // Loading the file without the key over a tournament that reports must switch reporting off, and
  // a new save then gives the first text again.
  load_from(loaded, path("off.json"));
  EXPECT_FALSE(loaded.bracket_source->report) << "a file without the key reports nothing";
  EXPECT_EQ(read_text(save_to(loaded, path("again"), true)), off);
}

TEST_F(TournamentFile, AFailedSaveRaisesAndLeavesTheEarlierFile) {
  if (const char* why = full_disk_unavailable()) GTEST_SKIP() << why;
  const std::string target = save_to(original, path("keep.json"), true);
  const std::string earlier = read_text(target);
  Tournament other;
  setup(other, data.path());
  {
    // 64 bytes is less than the file of even an empty tournament, so the write breaks off partway.
    // The limit is lifted at the end of the block, before the next files are written.
    ScopedFileSizeLimit full_disk(64);
    EXPECT_THROW(save_to(other, target), FileWriteError);
  }
  EXPECT_EQ(read_text(target), earlier);
  // A plain file where a folder is needed and a folder that does not exist both make a save fail;
  // the folder is not created.
  write_text(path("plain-file"), "");
  EXPECT_THROW(save_to(other, path("plain-file/t.json")), FileWriteError);
  EXPECT_THROW(save_to(other, path("missing-folder/t.json")), FileWriteError);
  // The list of entries also shows that no failed save left a partial file behind.
  EXPECT_EQ(data.entries(), (std::vector<std::string>{"keep.json", "plain-file"}));
}

TEST(TournamentSetup, PutsTheDefaultPathsInsideTheDataFolder) {
  Tournament t;
  setup(t, "/data/zentrel");
  EXPECT_EQ(t.base_dir, "/data/zentrel");
  EXPECT_EQ(t.output_folder, "/data/zentrel/streamlabels/");
  EXPECT_EQ(t.blank_image, "/data/zentrel/static/empty-graphic.png");
  EXPECT_EQ(t.placeholder_team.logo_small, "/data/zentrel/static/tbd-team-icon.png");
  EXPECT_EQ(t.default_placeholder_team.logo_small, "/data/zentrel/static/tbd-team-icon.png");
}

TEST(TournamentSetup, WithoutAFolderUsesTheProgramsDataFolder) {
  Tournament t;
  setup(t, resolve_folders(FolderInputs::of_this_process()).data_folder);  // as start-up resolves it
  // applicationDirPath() needs a QCoreApplication to exist already; without one it gives an empty
  // string.
  EXPECT_EQ(t.base_dir, QCoreApplication::applicationDirPath().toStdString());
  EXPECT_EQ(t.output_folder, t.base_dir + "/streamlabels/");
}

}  // namespace
