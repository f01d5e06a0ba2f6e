/*
 * Pins down the JSON forms of Team, Match and Game, what their from_dict() accepts and refuses,
 * and the helpers for names, logos and score repair. full_team() and full_match() supply filled
 * records that are dumped to exact strings and read back for equality, so a renamed, reordered or
 * forgotten key shows up. Refused input and score repair are tables: each row becomes a test named
 * from its own values, so no two rows of a table may yield the same name. The logo tests write
 * real files into temporary folders.
 */
#include "engine/errors.h"
#include "engine/game.h"
#include "engine/match.h"
#include "engine/team.h"
#include "engine_test_helpers.h"
#include "support/param_name.h"
#include "support/test_helpers.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The small logo is left empty on purpose: the Base64 form then gives null without any file on
// disk.
Team full_team() {
  Team team;
  team.id = "t1";
  team.name = "Alpha";
  team.tricode = "ALP";
  team.points = 4;
  team.logo_big = "big.png";
  team.logo_small = "";
  return team;
}

// A consistent finished best-of-3, 2-1 for side 0, with an explicit id so that dumps are
// predictable.
Match full_match() {
  Match match("m1");
  match.teams = {"t1", "t2"};
  match.scores = {2, 1};
  match.best_of = 3;
  match.finished = true;
  match.in_progress = false;
  match.winner = 0;
  return match;
}

// The ASSERT macros need a void function and return from this one alone, so a caller carries on
// after a failed write. The file is closed when `file` goes out of scope, which makes the bytes
// readable by the time the call returns.
void write_file(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

}  // namespace

// ---------------------------------------------------------------------------
// Dictionary forms: exact keys, exact order, JSON types.

TEST(TeamDict, FormsHaveExactKeysInFieldOrder) {
  // Compared as dumped text because comparing Json values would not pin the order of the keys so
  // visibly. The first flag adds the points, the second the Base64 key.
  const Team team = full_team();
  EXPECT_EQ(team.to_dict().dump(), R"({"id":"t1","name":"Alpha","tricode":"ALP","logo_big":"big.png","logo_small":""})");
  EXPECT_EQ(team.to_dict(true).dump(),
            R"({"id":"t1","name":"Alpha","tricode":"ALP","points":4,"logo_big":"big.png","logo_small":""})");
  // No small logo: the Base64 key is present and null, always last.
  EXPECT_EQ(team.to_dict(false, true).dump(),
            R"({"id":"t1","name":"Alpha","tricode":"ALP","logo_big":"big.png","logo_small":"","logo_small_b64":null})");
  EXPECT_EQ(
      team.to_dict(true, true).dump(),
      R"({"id":"t1","name":"Alpha","tricode":"ALP","points":4,"logo_big":"big.png","logo_small":"","logo_small_b64":null})");
}

TEST(TeamDict, Base64KeyCarriesTheLogoWithoutChangingTheRecord) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString logo = dir.filePath("logo.png");
  // Five bytes are one full group of three plus two, so the encoded text ends in a single '='.
  write_file(logo, "hello");
  Team team = full_team();
  team.logo_small = logo.toStdString();
  // Taken before the conversion, to show that the encoded logo goes into the returned form and not
  // back into the team.
  const Team before = team;

  const Json form = team.to_dict(false, true);
  EXPECT_EQ(form["logo_small_b64"], "aGVsbG8=");
  EXPECT_EQ(team, before);
  EXPECT_FALSE(team.to_dict().contains("logo_small_b64"));
}

// The short form leaves out scores and progress but keeps best_of. Because whole strings are
// compared, an unset veto or pick key turning up would fail here as well.
TEST(MatchDict, FormsHaveExactKeysInFieldOrder) {
  const Match match = full_match();
  EXPECT_EQ(match.to_dict().dump(), R"({"id":"m1","teams":["t1","t2"],"best_of":3})");
  EXPECT_EQ(match.to_dict(true).dump(),
            R"({"id":"m1","teams":["t1","t2"],"scores":[2,1],"best_of":3,"finished":true,"in_progress":false,"winner":0})");
}

TEST(GameDict, FormHasExactKeysInFieldOrder) {
  Game game;
  game.match = "m1";
  game.winner = 1;
  game.scores = {4, 5};
  EXPECT_EQ(game.to_dict().dump(), R"({"match":"m1","winner":1,"scores":[4,5]})");
  // A default game has winner 3, whereas a default match has winner 2; the two records do not
  // share a default.
  EXPECT_EQ(Game().to_dict().dump(), R"({"match":"","winner":3,"scores":[0,0]})");
}

TEST(Records, DefaultsAreTheDocumentedOnes) {
  const Team team;
  EXPECT_EQ(team.to_dict(true).dump(),
            R"({"id":"","name":"","tricode":"","points":0,"logo_big":"","logo_small":""})");
  // The id is given because a match made without one gets a random id, which no fixed string could
  // match.
  const Match match("x");
  EXPECT_EQ(match.to_dict(true).dump(),
            R"({"id":"x","teams":[],"scores":[0,0],"best_of":1,"finished":false,"in_progress":false,"winner":2})");
}

// A UUID is 36 characters long with a hyphen at index 8 and its version digit at index 14. The
// length is asserted first so that the indexing below stays within the string.
TEST(MatchIds, MatchesMadeWithoutIdGetDistinctUuidV4s) {
  std::set<std::string> ids;
  for (int i = 0; i < 50; ++i) {
    const Match match;
    ASSERT_EQ(match.id.size(), 36u) << match.id;
    EXPECT_EQ(match.id[14], '4') << match.id;
    EXPECT_EQ(match.id[8], '-');
    ids.insert(match.id);
  }
  // A set drops duplicates, so a single repeated id would leave fewer than 50.
  EXPECT_EQ(ids.size(), 50u);
}

// ---------------------------------------------------------------------------
// Construction from JSON.

TEST(RecordFromDict, StateFormsRoundTripWithEveryFieldSet) {
  Team team = full_team();
  team.logo_small = "small.png";
  // A negative number is stored as a signed JSON value, which reading has to accept next to the
  // unsigned ones.
  team.points = -2;
  EXPECT_EQ(Team::from_dict(team.to_dict(true)), team);
  EXPECT_EQ(Team::from_dict(Json::parse(team.to_dict(true).dump())), team);

  const Match match = full_match();
  EXPECT_EQ(Match::from_dict(match.to_dict(true)), match);
  // Going through text matters for the numbers: in memory the scores are signed integers, parsed
  // from text they come back unsigned.
  EXPECT_EQ(Match::from_dict(Json::parse(match.to_dict(true).dump())), match);

  Game game;
  game.match = "m1";
  game.winner = 1;
  game.scores = {7, 8};
  EXPECT_EQ(Game::from_dict(Json::parse(game.to_dict().dump())), game);
}

// Null and absence must lead to the same default, here for points and scores, and a key the record
// does not know must not cause a refusal.
TEST(RecordFromDict, MissingFieldsTakeDefaultsNullCountsAsMissingUnknownKeysIgnored) {
  const Team team = Team::from_dict(Json::parse(R"({"name":"Alpha","points":null,"colour":"red"})"));
  EXPECT_EQ(team.to_dict(true).dump(),
            R"({"id":"","name":"Alpha","tricode":"","points":0,"logo_big":"","logo_small":""})");

  const Match match = Match::from_dict(Json::parse(R"({"teams":["a","b"],"scores":null,"extra":[1,2,3]})"));
  EXPECT_EQ(match.id.size(), 36u);  // fresh id
  EXPECT_EQ(match.teams, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(match.scores, (std::array<int, 2>{0, 0}));
  EXPECT_EQ(match.best_of, 1);
  EXPECT_EQ(match.winner, WINNER_NONE);

  const Match null_id = Match::from_dict(Json::parse(R"({"id":null})"));
  EXPECT_EQ(null_id.id.size(), 36u);
  // The id is made anew for each call; one shared default would give both matches the same id.
  EXPECT_NE(Match::from_dict(Json::object()).id, Match::from_dict(Json::object()).id);

  const Game game = Game::from_dict(Json::parse(R"({"match":"m1"})"));
  EXPECT_EQ(game.winner, 3);
  EXPECT_EQ(game.scores, (std::array<int, 2>{0, 0}));
}

TEST(RecordFromDict, WholeNumbersAcceptedAtTheEdgesOfIntRange) {
  // Parsed positive numbers are unsigned in nlohmann; they must still be accepted.
  EXPECT_EQ(Team::from_dict(Json::parse(R"({"points":2147483647})")).points, 2147483647);
  // Written as a subtraction because 2147483648 does not fit a 32-bit int, so negating that
  // literal would yield a wider type.
  EXPECT_EQ(Team::from_dict(Json::parse(R"({"points":-2147483648})")).points, -2147483647 - 1);
  EXPECT_EQ(Match::from_dict(Json::parse(R"({"best_of":5,"winner":3,"scores":[3,2]})")).scores,
            (std::array<int, 2>{3, 2}));
}

// A row holds one field at most, so the refusal can be traced to it and bad_record_name() can
// build the test name from it.
struct BadRecordCase {
  std::string record;  // "Team", "Match" or "Game"
  std::string json;
  std::string field;  // empty: the object itself is refused
};

// Shows the record and its JSON text in GoogleTest's output instead of the bytes of the struct.
void PrintTo(const BadRecordCase& c, std::ostream* os) { *os << c.record << " " << c.json; }

// The wrong value in words a test name can hold: "text 3", "minus 2", "1point5", "list 1 2".
std::string spelled(const Json& value) {
  // Strings are marked "text" so that "3" and 3 get different names.
  if (value.is_string()) return "text " + value.get<std::string>();
  if (value.is_object()) return value.empty() ? "object" : "object " + value.begin().key();
  if (value.is_array()) {
    std::string words = "list";
    // Items are spelled by the same rules, so ["a",null] becomes "list text a null".
    for (const Json& item : value) words += " " + spelled(item);
    return words;
  }
  // Numbers, booleans and null are left at this point. The dump keeps 1.0 apart from 1, giving
  // "1point0" for the former.
  std::string text = value.dump();
  if (text.starts_with('-')) text = "minus " + text.substr(1);
  if (const auto point = text.find('.'); point != std::string::npos) text.replace(point, 1, "point");
  return text;
}

// "Team_points_text_3": the record, then the field and its value, or the whole value.
std::string bad_record_name(const ::testing::TestParamInfo<BadRecordCase>& info) {
  const Json object = Json::parse(info.param.json);
  // The type is tested before the size because begin().key() is valid for objects alone. A value
  // such as [1,2] is spelled whole, as "list 1 2".
  const std::string wrong = object.is_object() && object.size() == 1
                                ? object.begin().key() + " " + spelled(object.begin().value())
                                : spelled(object);
  return param_name(info.param.record + " " + wrong);
}

class BadRecordTest : public ::testing::TestWithParam<BadRecordCase> {};

TEST_P(BadRecordTest, RefusedWithAnErrorNamingRecordAndField) {
  const BadRecordCase& c = GetParam();
  const Json object = Json::parse(c.json);
  try {
    // A misspelled record name would match none of these lines and end in the FAIL() below. An
    // exception of another type is not caught and fails the test too.
    if (c.record == "Team") Team::from_dict(object);
    if (c.record == "Match") Match::from_dict(object);
    if (c.record == "Game") Game::from_dict(object);
    FAIL() << c.json << " was accepted";
  } catch (const RecordFormatError& error) {
    EXPECT_EQ(error.kind(), "RecordFormatError");
    EXPECT_NE(error.message().find(c.record), std::string::npos) << error.message();
    if (!c.field.empty()) {
      // The quotes are part of the search: a bare id could be found inside some longer word of the
      // message.
      EXPECT_NE(error.message().find("\"" + c.field + "\""), std::string::npos) << error.message();
    }
  }
}

// The points rows lie just outside the int range on both sides, one above 2147483647 and one below
// -2147483648. Being whole is not enough: 1.0 is refused because it is a floating-point value, and
// true or false does not count as a number, nor 1 as a boolean. Null is accepted as a missing
// field, yet it is refused as an item of teams and as the whole record.
INSTANTIATE_TEST_SUITE_P(
    WrongTypes, BadRecordTest,
    ::testing::Values(
        BadRecordCase{"Team", R"({"points":"3"})", "points"}, BadRecordCase{"Team", R"({"points":1.0})", "points"},
        BadRecordCase{"Team", R"({"points":1.5})", "points"}, BadRecordCase{"Team", R"({"points":true})", "points"},
        BadRecordCase{"Team", R"({"points":2147483648})", "points"},
        BadRecordCase{"Team", R"({"points":-2147483649})", "points"},
        BadRecordCase{"Team", R"({"points":[1]})", "points"}, BadRecordCase{"Team", R"({"id":5})", "id"},
        BadRecordCase{"Team", R"({"name":["Alpha"]})", "name"},
        BadRecordCase{"Team", R"({"tricode":false})", "tricode"},
        BadRecordCase{"Team", R"({"logo_big":{}})", "logo_big"},
        BadRecordCase{"Team", R"({"logo_small":1})", "logo_small"}, BadRecordCase{"Team", R"([1,2])", ""},
        BadRecordCase{"Team", R"("Alpha")", ""}, BadRecordCase{"Match", R"({"id":7})", "id"},
        BadRecordCase{"Match", R"({"teams":"a,b"})", "teams"}, BadRecordCase{"Match", R"({"teams":[1,2]})", "teams"},
        BadRecordCase{"Match", R"({"teams":["a",null]})", "teams"},
        BadRecordCase{"Match", R"({"scores":[1]})", "scores"},
        BadRecordCase{"Match", R"({"scores":[1,2,3]})", "scores"},
        BadRecordCase{"Match", R"({"scores":[1,"2"]})", "scores"},
        BadRecordCase{"Match", R"({"scores":[1.0,0]})", "scores"},
        BadRecordCase{"Match", R"({"scores":"1-0"})", "scores"},
        BadRecordCase{"Match", R"({"best_of":"3"})", "best_of"},
        BadRecordCase{"Match", R"({"best_of":3.0})", "best_of"},
        BadRecordCase{"Match", R"({"finished":1})", "finished"},
        BadRecordCase{"Match", R"({"in_progress":"false"})", "in_progress"},
        BadRecordCase{"Match", R"({"winner":false})", "winner"}, BadRecordCase{"Match", R"(null)", ""},
        BadRecordCase{"Game", R"({"match":1})", "match"}, BadRecordCase{"Game", R"({"winner":0.5})", "winner"},
        BadRecordCase{"Game", R"({"winner":"1"})", "winner"}, BadRecordCase{"Game", R"({"scores":[0]})", "scores"},
        BadRecordCase{"Game", R"(42)", ""}),
    bad_record_name);

// The table above searches for fragments; this one case fixes the complete wording, with the
// expected and the found type.
TEST(RecordFromDict, ErrorMessageReadsAsDecided) {
  try {
    Team::from_dict(Json::parse(R"({"points":"3"})"));
    FAIL();
  } catch (const RecordFormatError& error) {
    EXPECT_EQ(error.message(), R"(Team field "points": expected a whole number, got string)");
  }
}

// ---------------------------------------------------------------------------
// Names.

TEST(TeamNames, NameTricodeAndDisplayNameFallBackOnEachOther) {
  // The display name takes its short form when one field is empty, not when both texts are equal:
  // "Alpha" without a tricode stays "Alpha", while "TBD" for both gives "TBD: TBD". With both
  // empty just the separator is left.
  struct Case {
    std::string name, tricode, expected_name, expected_tricode, expected_display;
  };
  const std::vector<Case> cases = {
      {"Alpha", "", "Alpha", "Alpha", "Alpha"},
      {"", "ALP", "ALP", "ALP", "ALP"},
      {"Alpha", "ALP", "Alpha", "ALP", "ALP: Alpha"},
      {"TBD", "TBD", "TBD", "TBD", "TBD: TBD"},
      {"", "", "", "", ": "},
  };
  for (const Case& c : cases) {
    const Team team = make_team("t", c.name, c.tricode);
    EXPECT_EQ(team.get_name(), c.expected_name) << c.name << "/" << c.tricode;
    EXPECT_EQ(team.get_tricode(), c.expected_tricode) << c.name << "/" << c.tricode;
    EXPECT_EQ(team.get_display_name(), c.expected_display) << c.name << "/" << c.tricode;
  }
}

// ---------------------------------------------------------------------------
// Small logo as Base64.

TEST(TeamLogo, AbsentForEmptyMissingFolderOrEmptyFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  write_file(dir.filePath("empty.png"), "");
  // A path that exists but is a folder must count as no logo, the same as a missing file.
  QDir(dir.path()).mkdir("folder.png");

  for (const std::string& path : {std::string(), (dir.path() + "/missing.png").toStdString(),
                                  (dir.path() + "/folder.png").toStdString(), (dir.path() + "/empty.png").toStdString()}) {
    Team team;
    team.logo_small = path;
    EXPECT_EQ(team.get_logo_b64(), std::nullopt) << "path '" << path << "'";
    // The dictionary form turns the absent value into null and keeps the key.
    EXPECT_TRUE(team.to_dict(false, true)["logo_small_b64"].is_null()) << path;
  }
}

TEST(TeamLogo, RealFileIsStandardBase64WithPaddingAndNoLineBreaks) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QByteArray bytes;
  // Since 7 shares no factor with 256, the first 256 bytes run through every byte value, and zero
  // comes up at i = 0 and again at i = 256.
  for (int i = 0; i < 301; ++i) bytes.append(static_cast<char>(i * 7 % 256));  // binary, zero bytes, > 76 chars
  write_file(dir.filePath("logo.png"), bytes);
  // The length is passed because the data starts with a zero byte, where a plain C string would
  // end. The last byte, 0xfb, begins with the bits 111110, which is 62: '+' in the standard
  // alphabet but '-' in the URL-safe one.
  write_file(dir.filePath("tiny.png"), QByteArray("\x00\xff\x10\xfb", 4));

  Team team;
  team.logo_small = dir.filePath("logo.png").toStdString();
  const std::optional<std::string> encoded = team.get_logo_b64();
  ASSERT_TRUE(encoded.has_value());
  EXPECT_EQ(*encoded, bytes.toBase64().toStdString());
  // MIME-style encoders break lines after 76 characters; 301 bytes encode to 404, enough to show
  // such a break.
  EXPECT_EQ(encoded->find('\n'), std::string::npos);
  EXPECT_EQ(encoded->back(), '=');  // 301 bytes need padding

  team.logo_small = dir.filePath("tiny.png").toStdString();
  EXPECT_EQ(team.get_logo_b64(), "AP8Q+w==");  // '+' proves the standard alphabet
}

TEST(TeamLogo, RelativePathIsTakenFromTheWorkingFolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QDir(dir.path()).mkdir("static");
  write_file(dir.filePath("static/icon.png"), "abc");
  // The working folder belongs to the whole process, so it is saved here for the tests that run
  // afterwards.
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  Team team;
  team.logo_small = "static/icon.png";
  const std::optional<std::string> encoded = team.get_logo_b64();
  // Put back before the result is checked and before `dir` is destroyed, as some systems cannot
  // remove a folder that is still the working folder.
  QDir::setCurrent(previous);
  EXPECT_EQ(encoded, "YWJj");
}

// A logo that is there but cannot be read must be told apart from one that is absent, which gives
// std::nullopt.
TEST(TeamLogo, UnreadableFileFailsInsteadOfLookingAbsent) {
  // A non-null answer is the reason shown for the skip. Permission bits do not stop every account
  // from reading; root, for one, ignores them.
  if (const char* why = unreadable_files_unavailable()) GTEST_SKIP() << why;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("locked.png");
  write_file(path, "secret");
  // Empty permissions clear every read and write bit, which has to wait until the content has been
  // written.
  ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
  Team team;
  team.logo_small = path.toStdString();
  EXPECT_ANY_THROW(team.get_logo_b64());
}

// ---------------------------------------------------------------------------
// Score repair, one row per line of its table.

struct SafeScoresCase {
  int best_of;
  // 0 or 1 names the winning side; the rows with 2 or 3 have no side as winner.
  int winner;
  std::array<int, 2> scores;
  std::array<int, 2> expected;
};

// "bo3_winner1_scores_minus1_2".
std::string safe_scores_name(const ::testing::TestParamInfo<SafeScoresCase>& info) {
  // GoogleTest names take letters, digits and underscores, so a minus sign is spelled out. The
  // expected scores are not part of the name, which means two rows may not differ in them alone.
  const auto score = [](int value) { return value < 0 ? "minus" + std::to_string(-value) : std::to_string(value); };
  const SafeScoresCase& c = info.param;
  return "bo" + std::to_string(c.best_of) + "_winner" + std::to_string(c.winner) + "_scores_" + score(c.scores[0]) +
         "_" + score(c.scores[1]);
}

// GoogleTest prints a parameter through this operator, so a failure shows the whole row, input and
// expected result.
std::ostream& operator<<(std::ostream& out, const SafeScoresCase& c) {
  return out << "bo" << c.best_of << " winner " << c.winner << " [" << c.scores[0] << "," << c.scores[1] << "] -> ["
             << c.expected[0] << "," << c.expected[1] << "]";
}

class SafeScoresTest : public ::testing::TestWithParam<SafeScoresCase> {};

// The winner is the fixed point: scores are bent to agree with it, never the other way round, as
// the checks after the call confirm.
TEST_P(SafeScoresTest, RepairsOnlyWhatCannotBeReplayed) {
  const SafeScoresCase& c = GetParam();
  Match match("m");
  match.teams = {"a", "b"};
  match.best_of = c.best_of;
  match.winner = c.winner;
  match.finished = true;
  match.scores = c.scores;
  match.ensure_safe_scores();
  EXPECT_EQ(match.scores, c.expected);
  // Only the scores are repaired.
  EXPECT_EQ(match.winner, c.winner);
  EXPECT_EQ(match.best_of, c.best_of);
  EXPECT_TRUE(match.finished);
}

// The winner's score becomes best_of / 2 + 1 in whole numbers: 2 for best-of 3, 3 for 4 and 5, 5
// for 9. The loser's is kept when it lies between 0 and one less than that, otherwise it drops to
// 0: in a best-of 5 won by side 0, [-1,2] turns into [3,2], but [3,3] into [3,0]. Without a
// winning side, side 0 is given the win, so a best-of 3 at [1,1] becomes [2,1]; best-of 2 is the
// exception and becomes [1,1].
INSTANTIATE_TEST_SUITE_P(
    EveryBestOf, SafeScoresTest,
    ::testing::Values(
        // best-of 1: valid only as 1-0 for the winner.
        SafeScoresCase{1, 0, {1, 0}, {1, 0}}, SafeScoresCase{1, 1, {0, 1}, {0, 1}},
        SafeScoresCase{1, 3, {0, 0}, {1, 0}}, SafeScoresCase{1, 2, {0, 1}, {1, 0}},
        SafeScoresCase{1, 1, {1, 1}, {0, 1}}, SafeScoresCase{1, 0, {1, -1}, {1, 0}},
        // best-of 2: never valid; decided gets 2 for the winner, else 1-1.
        SafeScoresCase{2, 0, {1, 0}, {2, 0}}, SafeScoresCase{2, 1, {1, 1}, {1, 2}},
        SafeScoresCase{2, 0, {2, 0}, {2, 0}}, SafeScoresCase{2, 2, {2, 0}, {1, 1}},
        SafeScoresCase{2, 3, {0, 0}, {1, 1}}, SafeScoresCase{2, 3, {1, 1}, {1, 1}},
        // best-of 3.
        SafeScoresCase{3, 0, {2, 1}, {2, 1}}, SafeScoresCase{3, 0, {2, 0}, {2, 0}},
        SafeScoresCase{3, 1, {1, 2}, {1, 2}}, SafeScoresCase{3, 1, {0, 3}, {0, 2}},
        SafeScoresCase{3, 1, {3, 1}, {0, 2}}, SafeScoresCase{3, 0, {1, 0}, {2, 0}},
        SafeScoresCase{3, 2, {1, 1}, {2, 1}}, SafeScoresCase{3, 0, {2, 2}, {2, 0}},
        SafeScoresCase{3, 0, {2, -1}, {2, 0}}, SafeScoresCase{3, 1, {-1, 2}, {0, 2}},
        // best-of 4: never valid; winner gets 3.
        SafeScoresCase{4, 1, {1, 1}, {1, 3}}, SafeScoresCase{4, 0, {3, 1}, {3, 1}},
        SafeScoresCase{4, 0, {0, 2}, {3, 2}}, SafeScoresCase{4, 0, {3, 3}, {3, 0}},
        SafeScoresCase{4, 3, {2, 2}, {3, 2}},
        // best-of 5.
        SafeScoresCase{5, 0, {3, 3}, {3, 0}}, SafeScoresCase{5, 0, {3, 2}, {3, 2}},
        SafeScoresCase{5, 1, {2, 3}, {2, 3}}, SafeScoresCase{5, 1, {0, 0}, {0, 3}},
        SafeScoresCase{5, 0, {-1, 2}, {3, 2}}, SafeScoresCase{5, 0, {4, 1}, {3, 1}},
        // odd best-of 2k-1: first to k.
        SafeScoresCase{7, 1, {3, 4}, {3, 4}}, SafeScoresCase{7, 1, {4, 4}, {0, 4}},
        SafeScoresCase{7, 0, {2, 1}, {4, 1}}, SafeScoresCase{9, 0, {5, 4}, {5, 4}},
        SafeScoresCase{9, 2, {0, 0}, {5, 0}}),
    safe_scores_name);
