/*
 * Pins the outbox's on-disk form and what a read does with a file it cannot use. The first test
 * writes an outbox built by sample(), compares the whole file with the expected JSON text, then
 * reads it back and compares the parts. The second feeds unusable texts to read_outbox and checks
 * that each gives no entries, moves the file to a ".bad" name and logs an error with the cause.
 */
#include "app/reporting/outbox_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/file_access.h"
#include "support/test_helpers.h"

namespace {

const ResultReport ALPHA_WINS = {ResultReport::Kind::result, "s1", {"e1", "e2"}, "e1", {"e1", "e2", "e1"}};

Outbox sample() {
  Outbox outbox;
  // This goes in as a confirmed result, so it appears under "confirmed" in the file and not among
  // the waiting reports.
  outbox.add_kept({"bracketly", "spring-cup"}, Outbox::Results{{"s0", {ResultReport::Kind::result, "s0", {"e3", "e4"}, "e4", {"e4"}}}});
  OutboxEntry reopen{.tournament = {"bracketly", "spring-cup"}, .report = ALPHA_WINS, .match_name = "Alpha vs Br\u00e4vo"};
  reopen.report.kind = ResultReport::Kind::reopen;
  reopen.state = OutboxEntry::State::refused;
  reopen.reason = "unknown set";
  reopen.tries = 1;
  outbox.add_kept(reopen);
  // State and reason keep their defaults here, which the file shows as "waiting" and "". The order
  // of the add_kept calls is the order of the "reports" array.
  outbox.add_kept({.tournament = {"bracketly", "spring-cup"}, .report = ALPHA_WINS, .match_name = "Alpha vs Br\u00e4vo",
                   .tries = 3});
  return outbox;
}

TEST(OutboxFile, IsOneLineOfTheProgramsJsonTextOwnerOnlyAndReadsBack) {
  TempFolder folder;
  const std::string path = folder.file("outbox.json");
  write_outbox(path, sample());
  EXPECT_EQ(read_text(path),
            R"({"reports": [{"provider": "bracketly", "code": "spring-cup", "kind": "reopen", "match": "s1", )"
            R"("teams": ["e1", "e2"], "winner": "e1", "games": ["e1", "e2", "e1"], "match_name": "Alpha vs Br\u00e4vo", )"
            R"("state": "refused", "reason": "unknown set", "tries": 1}, )"
            R"({"provider": "bracketly", "code": "spring-cup", "kind": "result", "match": "s1", )"
            R"("teams": ["e1", "e2"], "winner": "e1", "games": ["e1", "e2", "e1"], "match_name": "Alpha vs Br\u00e4vo", )"
            R"("state": "waiting", "reason": "", "tries": 3}], )"
            R"("confirmed": [{"provider": "bracketly", "code": "spring-cup", "results": [{"match": "s0", )"
            R"("teams": ["e3", "e4"], "winner": "e4", "games": ["e4"]}]}]})");
  if (!file_access_unavailable()) EXPECT_EQ(permissions_of(path) & 0777u, 0600u);

  Logger log;
  const Outbox read = read_outbox(path, log);
  EXPECT_EQ(read.confirmed(), sample().confirmed());
  ASSERT_EQ(read.entries().size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    OutboxEntry entry = read.entries()[i];
    // The id is not part of the file, so the one from sample() is copied in and == then compares
    // the other fields.
    entry.id = sample().entries()[i].id;
    EXPECT_EQ(entry, sample().entries()[i]);
  }
}

TEST(OutboxFile, AFileThatCannotBeReadIsKeptAsideAndSaidInTheLog) {
  const struct {
    const char* label;
    std::string text;
    const char* why;
  } cases[] = {
      {"not JSON", "{\"reports\": [", "parse error"},
      {"no confirmed list", R"({"reports": []})", "no \"confirmed\""},
      {"a report without its winner",
       R"({"reports": [{"provider": "p", "code": "c", "kind": "result", "match": "s1", "teams": ["a", "b"], "games": []}], "confirmed": []})",
       "no \"winner\""},
      {"an unknown state",
       R"({"reports": [{"provider": "p", "code": "c", "kind": "result", "match": "s1", "teams": ["a", "b"], "winner": "a", "games": [], "match_name": "", "state": "lost", "reason": "", "tries": 0}], "confirmed": []})",
       "\"state\""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.label);
    TempFolder folder;
    const std::string path = folder.file("outbox.json");
    write_text(path, test.text);
    ScopedLog log(folder.file("test.log"));
    EXPECT_TRUE(read_outbox(path, log.main()).entries().empty());
    EXPECT_FALSE(std::filesystem::exists(path));
    // The bytes must survive unchanged, so that whatever the file held can still be recovered by
    // hand.
    EXPECT_EQ(read_text(path + ".bad"), test.text) << "kept as it was";
    const std::string lines = read_text(folder.file("test.log"));
    EXPECT_NE(lines.find("ERROR"), std::string::npos) << lines;
    EXPECT_NE(lines.find("kept as " + path + ".bad"), std::string::npos) << lines;
    EXPECT_NE(lines.find(test.why), std::string::npos) << lines;
  }
}

}  // namespace
