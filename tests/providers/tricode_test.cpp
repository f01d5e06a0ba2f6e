/*
 * Checks how determine_tricode turns a name into a short code that is not among those already
 * given. It tries candidates read from the name in a fixed order; when none is free it asks a
 * random source, first for characters of the name, then for A to Z. The tables cover the fixed
 * order and pass no_random, which fails the test when asked. Later tests use ScriptedRandom, whose
 * picks can be counted, or the default source.
 */
#include "providers/tricode.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "providers/tricode_error.h"
#include "support/param_name.h"

namespace {

struct TricodeCase {
  std::string name;
  std::vector<std::string> given;
  std::string expected;
};

void PrintTo(const TricodeCase& c, std::ostream* os) {
  *os << "\"" << c.name << "\" after " << c.given.size() << " given";
}

// Test names must be unique within an instantiation. Cloud Nine occurs three times, and the
// expected code tells the rows apart: CN, CLN, CNI. A new row must differ in one of the two.
std::string case_name(const ::testing::TestParamInfo<TricodeCase>& info) {
  return param_name(info.param.name) + "_gives_" + param_name(info.param.expected);
}

// A random source that must never be asked: every case below is decided before
// the random step.
std::size_t no_random(std::size_t) {
  ADD_FAILURE() << "the random step was reached";
  return 0;
}

class DetermineTricode : public ::testing::TestWithParam<TricodeCase> {};

TEST_P(DetermineTricode, GivesTheFirstFreeCandidate) {
  const TricodeCase& c = GetParam();
  EXPECT_EQ(determine_tricode(c.name, c.given, no_random), c.expected);
}

// Shows the order of candidates. [LONGTAG] is too long for a tag, so its brackets go and the words
// give LF. Cloud Nine gives its initials CN, then CL with N, then C with NI. Moose skips MOO and
// gives MS. Teamwork loses TEAM, and T with WO gives TWO. Big Cats with two spaces gives BIG, not
// BC.
INSTANTIATE_TEST_SUITE_P(KnownNames, DetermineTricode,
                         ::testing::Values(TricodeCase{"[ABC] Alpha Bravo", {}, "ABC"},
                                           TricodeCase{"[ABCD] Foo", {}, "ABCD"},
                                           TricodeCase{"[LONGTAG] Foo", {}, "LF"},
                                           TricodeCase{"Team Liquid", {}, "TL"},
                                           TricodeCase{"Cloud Nine", {}, "CN"},
                                           TricodeCase{"Cloud Nine", {"CN"}, "CLN"},
                                           TricodeCase{"Cloud Nine", {"CN", "CLN"}, "CNI"},
                                           TricodeCase{"NRG Esports", {}, "NRG"},
                                           TricodeCase{"NRG Academy", {"NRG"}, "NGA"},
                                           TricodeCase{"G2 Esports", {}, "G2E"},
                                           TricodeCase{"The Bees", {}, "TB"},
                                           TricodeCase{"Green Goose Gaming", {}, "GGG"},
                                           TricodeCase{"Red-Bull Racing", {}, "RBR"},
                                           TricodeCase{"Team_Rocket", {}, "TR"},
                                           TricodeCase{"Mr.Fox", {}, "MFO"},
                                           TricodeCase{"Teamwork", {}, "TWO"},
                                           TricodeCase{"Teammates", {}, "TS"},
                                           TricodeCase{"Fnatic", {}, "FNA"},
                                           TricodeCase{"Fnatic", {"FNA"}, "FT"},
                                           TricodeCase{"Moose", {}, "MS"},
                                           TricodeCase{"Beer", {}, "BR"},
                                           TricodeCase{"Opera", {"OPE", "OR", "PR"}, "OA"},
                                           TricodeCase{"Big  Cats", {}, "BIG"},
                                           TricodeCase{"Alpha", {}, "ALP"},
                                           TricodeCase{"Alpine", {"ALP"}, "AP"}),
                         case_name);

// The four-byte character in the Dragons row counts as one initial. Its expected text is split
// into two literals because D is a hex digit and would otherwise be read as part of the escape
// before it.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, DetermineTricode,
    ::testing::Values(
        // A one-character tag fails the test; the brackets are stripped and the words go on.
        TricodeCase{"[A] Bravo Charlie", {}, "ABC"},
        // A five-character tag is ignored.
        TricodeCase{"[ABCDE] Foo", {}, "AF"},
        TricodeCase{"Foo [AB]", {}, "AB"},
        // "]" before "[": the text between is empty and fails.
        TricodeCase{"]x[ Alpha", {}, "XA"},
        TricodeCase{"cloud nine", {}, "CN"},
        TricodeCase{"the bees", {"TB", "THB", "TBE"}, "THE"},
        // A first word beginning with TEAM gives the initials but none of the 3-letter variants.
        TricodeCase{"Teamwork Gaming", {"TG"}, "TWO"},
        TricodeCase{"Team Rocket", {"TR"}, "TRO"},
        TricodeCase{"Team Alpha", {"TA", "TAL", "TAP", "TAA"}, "TLP"},
        TricodeCase{"Mr.F", {}, "MR."},
        TricodeCase{"Opera", {"OPE", "OR", "PR", "OA"}, "ORA"},
        // Full upper-case mapping: ß becomes SS, which lengthens the text.
        TricodeCase{"ßa", {}, "SSA"},
        // Counted in code points, not bytes.
        TricodeCase{"Åsa Ödman", {}, "ÅSA"},
        TricodeCase{"Über", {}, "ÜBE"},
        TricodeCase{"\xF0\x9F\x90\x89 Dragons", {}, "\xF0\x9F\x90\x89" "D"},
        // Quotes and brackets go before the words are read.
        TricodeCase{"\"Big\" (Red) Machine", {}, "BRM"}),
    case_name);

TEST(DetermineTricode, SameNameTwiceGetsTheNextCandidate) {
  std::vector<std::string> given;
  // Each result joins the given list before the next call; without that, all three would be CN.
  for (int i = 0; i < 3; ++i) given.push_back(determine_tricode("Cloud Nine", given, no_random));
  EXPECT_EQ(given, (std::vector<std::string>{"CN", "CLN", "CNI"}));
}

TEST(IsTricodeUnique, FollowsTheRules) {
  // Two code points are the minimum: Ω is two bytes but fails, ΩΩ passes. Case counts, so abc is
  // free beside ABC. A space is refused but a tab is not. No upper limit applies here, so the
  // four-character limit on bracketed tags has to be kept elsewhere.
  const std::vector<std::string> given{"ABC", "ERR"};
  struct Case {
    std::string candidate;
    bool expected;
  };
  const std::vector<Case> cases{{"ABC", false}, {"abc", true},     {"AB", true},    {"A", false},
                                {"", false},    {"A B", false},    {" AB", false},  {"A\tB", true},
                                {"A_B", true},  {"A-B", true},     {"ERR", false},  {"Ω", false},
                                {"ΩΩ", true},   {"ABCDEFG", true}};
  for (const Case& c : cases) EXPECT_EQ(is_tricode_unique(c.candidate, given), c.expected) << c.candidate;
}

TEST(TricodeHelpers, StripBadRemovesQuotesAndBrackets) {
  EXPECT_EQ(strip_bad("a'b\"c(d)e{f}g[h]i<j>"), "abcdefghi<j>");
}

TEST(TricodeHelpers, ConsonantsOnlyDropsVowelsSpacesUnderscoresHyphens) {
  // Of the letters only the plain A is lost: é and Ö are not treated as vowels, and y counts as a
  // consonant.
  EXPECT_EQ(consonants_only("Aé-b_c dÖ1!yY"), "ébcdÖ1!yY");
}

TEST(TricodeHelpers, StripTeamPrefixRemovesEachRunOnceInOrder) {
  // The runs go in the order letters, underscores, spaces, hyphens. The first is any mix of the
  // capitals T, E, A and M, not the word, so TAME leaves nothing. TEAM - X keeps its second space
  // because the step for spaces is over once the hyphen goes.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"TEAMMATE_ -X", "X"},     {"TEAM__  --Rocket", "Rocket"}, {"-_TEAM", "_TEAM"},
      {"team rocket", "team rocket"}, {"TAME", ""},             {"TEAM - X", " X"},
      {"MATE_X", "X"}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(strip_team_prefix(text), expected) << text;
}

// ---- the random step ----

// Counts the sizes it is asked for and answers from a fixed sequence.
struct ScriptedRandom {
  explicit ScriptedRandom(std::vector<std::size_t> answers_in) : answers(std::move(answers_in)) {}
  std::vector<std::size_t> answers;
  std::vector<std::size_t> asked;

  RandomIndex source() {
    // Captures this, so the ScriptedRandom must outlive the source it hands out.
    return [this](std::size_t n) {
      asked.push_back(n);
      // asked already holds this call, hence the minus one. The answers repeat in a circle: with
      // {2, 0, 1} the fourth call gets 2 again.
      const std::size_t answer = answers.empty() ? 0 : answers[(asked.size() - 1) % answers.size()];
      return answer % n;
    };
  }
};

TEST(RandomTricode, PicksThreeCharactersOfTheTextOrOfAToZ) {
  const RandomIndex random = default_random_index();
  for (int i = 0; i < 200; ++i) {
    const std::string from_name = generate_random_tricode_from_name("xÖz", false, random);
    const std::u32string picked = QString::fromStdString(from_name).toStdU32String();
    ASSERT_EQ(picked.size(), 3u) << from_name;
    for (char32_t c : picked) EXPECT_TRUE(c == U'x' || c == U'Ö' || c == U'z') << from_name;

    const std::string anything = generate_random_tricode_from_name("xÖz", true, random);
    ASSERT_EQ(anything.size(), 3u);
    for (char c : anything) EXPECT_TRUE(c >= 'A' && c <= 'Z') << anything;
  }
}

TEST(RandomTricode, JoinsThePicksInOrder) {
  ScriptedRandom random{{2, 0, 1}};
  EXPECT_EQ(generate_random_tricode_from_name("ABC", false, random.source()), "CAB");
  EXPECT_EQ(random.asked, (std::vector<std::size_t>{3, 3, 3}));
}

TEST(RandomTricode, OneLetterNameGetsItThreeTimes) {
  // Uses the default random source, yet the result is fixed since the pool holds just X. The
  // lower-case name is raised first.
  EXPECT_EQ(determine_tricode("X", {}), "XXX");
  EXPECT_EQ(determine_tricode("x", {}), "XXX");
}

TEST(RandomTricode, NameWithoutCandidatesGetsAFreeRandomCode) {
  // "Goo": its first three are skipped for OO and the later candidates have one letter at most.
  const std::vector<std::string> given{"GGG", "GOO", "GOG"};
  for (int i = 0; i < 50; ++i) {
    const std::string code = determine_tricode("Goo", given);
    ASSERT_EQ(code.size(), 3u);
    EXPECT_TRUE(std::find(given.begin(), given.end(), code) == given.end()) << code;
    for (char c : code) EXPECT_TRUE(c >= 'A' && c <= 'Z') << code;
  }
}

TEST(RandomTricode, TwelveTriesFromTheNameThenNinetyFromTheAlphabetThenErr) {
  // Every pick is the first character: "XXX" from the name, "AAA" from A-Z; both taken.
  ScriptedRandom random{{0}};
  EXPECT_EQ(determine_tricode("X", {"XXX", "AAA"}, random.source()), "ERR");
  ASSERT_EQ(random.asked.size(), 102u * 3u);
  // Twelve tries of three picks are 36 from the one-letter name; the other 90 tries make 270 picks
  // among 26 letters.
  for (std::size_t i = 0; i < random.asked.size(); ++i) {
    EXPECT_EQ(random.asked[i], i < 36 ? 1u : 26u) << "pick " << i;
  }
}

TEST(RandomTricode, AlphabetTriesStartAfterTheNameTries) {
  ScriptedRandom random{{0}};
  // Name picks (size 3 pool "GOO") are all "GGG" and taken; the first alphabet try gives "AAA".
  EXPECT_EQ(determine_tricode("Goo", {"GGG"}, random.source()), "AAA");
  // Twelve tries spent on GGG and one on AAA, three picks each: 39.
  EXPECT_EQ(random.asked.size(), 13u * 3u);
}

TEST(RandomTricode, ErrIsReturnedEvenWhenAlreadyGiven) {
  ScriptedRandom random{{0}};
  // ERR is handed back without the check against codes already given, so it can occur more than
  // once.
  EXPECT_EQ(determine_tricode("X", {"XXX", "AAA", "ERR"}, random.source()), "ERR");
}

TEST(RandomTricode, NothingToPickFromFails) {
  // Each of these is empty or blank once quotes and brackets are gone. The error must come before
  // the random step, as no_random would fail the test.
  for (const std::string name : {"", "   ", "()[]{}'\"", " [ ] "}) {
    try {
      determine_tricode(name, {}, no_random);
      ADD_FAILURE() << "no error for \"" << name << "\"";
    } catch (const TricodeError& error) {
      EXPECT_EQ(error.kind(), "TricodeError");
      EXPECT_NE(error.message().find("Cannot make a tricode"), std::string::npos);
    }
  }
  EXPECT_THROW(generate_random_tricode_from_name("", false, no_random), TricodeError);
  // With true the name is not used, so an empty one is accepted; index 25 is the last of the 26
  // letters, Z.
  EXPECT_EQ(generate_random_tricode_from_name("", true, [](std::size_t) { return 25u; }), "ZZZ");
}

}  // namespace
