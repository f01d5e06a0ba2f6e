/*
 * Pins the exact text to_json_text produces: a single line with a space after each comma and
 * colon, keys in their given order and everything outside ASCII escaped. The first test compares
 * whole outputs, the second checks that the text parses back to the same value.
 */
#include "base/json_text.h"

#include <gtest/gtest.h>

namespace {

struct TextCase {
  const char* label;
  Json value;
  std::string expected;
};

// For U+1F600, subtracting 0x10000 leaves 0xF600; its upper bits give d83d and its lower ten bits
// de00. Broken input is replaced, not refused: the truncated F0 9F yields two U+FFFD, one for each
// byte.
TEST(JsonText, WritesOneLineWithTheProgramsSeparatorsAndEscapes) {
  const std::vector<TextCase> cases = {
      {"separators and nesting", Json::parse(R"({"a": 1, "b": [1, 2, {"c": null}]})"),
       R"({"a": 1, "b": [1, 2, {"c": null}]})"},
      {"key order kept, not sorted", Json::parse(R"({"z": true, "a": false})"), R"({"z": true, "a": false})"},
      {"empty containers", Json::parse(R"({"o": {}, "l": []})"), R"({"o": {}, "l": []})"},
      {"numbers as nlohmann writes them", Json::parse(R"([0, -7, 1.5, 12345678901234])"),
       "[0, -7, 1.5, 12345678901234]"},
      {"latin letter", Json("K\xC3\xB6ln"), R"("K\u00f6ln")"},
      {"CJK", Json("\xE6\x88\x98"), R"("\u6218")"},
      {"above U+FFFF as a surrogate pair", Json("\xF0\x9F\x98\x80"), R"("\ud83d\ude00")"},
      {"highest code point", Json("\xF4\x8F\xBF\xBF"), R"("\udbff\udfff")"},
      {"JSON escapes", Json("q\"b\\s/n\nr\rt\tb\bf\f"), R"("q\"b\\s/n\nr\rt\tb\bf\f")"},
      {"other control characters and DEL", Json(std::string("\x01\x1f\x7f", 3)), R"("\u0001\u001f\u007f")"},
      {"non-ASCII key", Json::parse("{\"\xC3\xA9quipe\": 1}"), R"({"\u00e9quipe": 1})"},
      {"broken UTF-8 becomes U+FFFD", Json(std::string("a\xC3(b\xFF", 5)), R"("a\ufffd(b\ufffd")"},
      {"truncated sequence at the end", Json(std::string("x\xF0\x9F", 3)), R"("x\ufffd\ufffd")"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(to_json_text(c.value), c.expected) << c.label;
  }
}

TEST(JsonText, ReadsBackToTheSameValueAndHoldsOnlyAsciiWithoutLineBreak) {
  const Json value = Json::parse(
      "{\"name\": \"Tr\xC3\xA4um \xF0\x9F\x8F\x86 \xE6\x88\x98\", \"lines\": \"a\\nb\", \"list\": [1, 2.25, "
      "false, null], \"nested\": {\"\xF0\x9F\x98\x80\": []}}");
  const std::string text = to_json_text(value);
  EXPECT_EQ(Json::parse(text), value);
  for (char c : text) {
    // Where plain char is signed, a byte such as 0xC3 is negative and would pass this check
    // without the cast.
    EXPECT_LT(static_cast<unsigned char>(c), 0x80);
    EXPECT_NE(c, '\n');
  }
}

}  // namespace
