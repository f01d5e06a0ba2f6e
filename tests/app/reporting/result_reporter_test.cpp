/*
 * Plays matches through TournamentService and checks which reports the reporter sends to a stub
 * service, in what order, and what it leaves in the outbox. Each test imports the same three
 * matches; the stub's tried() lists the attempts and confirmed() the accepted ones. Sending runs
 * on the event loop's time, so results are awaited with wait_for, and a fixed 100 ms wait is used
 * where the point is that nothing more is sent.
 */
#include "reporting_fixture.h"

#include "app/commands/command_queue.h"
#include "app/reporting/outbox_file.h"
#include "providers/bracket_view.h"

namespace {

using namespace std::chrono_literals;
using Reporting = ReportingTest;

// The last list names the winner of each game in play order: {"e1", "e2", "e1"} is what
// play("010") gives in s1.
const ResultReport S1_ALPHA_2_1 = result_of("s1", {"e1", "e2"}, "e1", {"e1", "e2", "e1"});
const ResultReport S1_ALPHA_2_0 = result_of("s1", {"e1", "e2"}, "e1", {"e1", "e1"});
const ResultReport S1_BRAVO_2_1 = result_of("s1", {"e1", "e2"}, "e2", {"e1", "e2", "e2"});
const ResultReport S2_CHARLIE = result_of("s2", {"e3", "e4"}, "e3", {"e3"});
const ResultReport S3_CHARLIE = result_of("s3", {"e1", "e3"}, "e3", {"e3"});

TEST_F(Reporting, AFinishedMatchIsReportedOnceWithTheServicesIdsItsWinnerAndEachGame) {
  import(true);
  EXPECT_EQ(status_text(), "Bracketly: all results sent");
  play("01");
  // No event marks that nothing was sent, so the event loop runs for a while to give a wrong
  // report time to show up.
  QTest::qWait(100);
  EXPECT_TRUE(stub.tried().empty()) << "a match still under way is not reported";
  play("0");
  ASSERT_TRUE(wait_for([&] { return stub.confirmed().size() == 1; }));
  EXPECT_EQ(stub.confirmed()[0], S1_ALPHA_2_1);
  const ImportSource source = stub.last_source();
  EXPECT_EQ(source.code, "spring-cup");
  EXPECT_EQ(source.api_base, "http://bracketly.invalid");
  EXPECT_EQ(source.api_key, "test-token");
  play("1");  // the next match; the one before is not sent again
  ASSERT_TRUE(wait_for([&] { return stub.confirmed().size() == 2; }));
  QTest::qWait(100);
  // Comparing tried() and not confirmed() also catches a second attempt at a report that was
  // already accepted.
  EXPECT_EQ(stub.tried(), (std::vector<ResultReport>{S1_ALPHA_2_1, result_of("s2", {"e3", "e4"}, "e4", {"e4"})}));
  EXPECT_TRUE(reporter->entries().empty());
}

TEST_F(Reporting, AnUndoIntoAReportedMatchReopensItBeforeItsNewResult) {
  import(true);
  play("00");
  ASSERT_TRUE(wait_for([&] { return stub.confirmed().size() == 1; }));
  // The undo takes back one game, so s1 goes from 2-0 to 1-0. The two games that follow make it
  // 1-2, with the games e1, e2, e2.
  service.undo();
  play("11");
  ASSERT_TRUE(wait_for([&] { return stub.confirmed().size() == 3; }));
  EXPECT_EQ(stub.confirmed(), (std::vector<ResultReport>{S1_ALPHA_2_0, reopen_of(S1_ALPHA_2_0), S1_BRAVO_2_1}));
}

TEST_F(Reporting, AResultTakenBackBeforeItWasSentIsNeverSent) {
  // The hold keeps the s1 report unanswered, so the s2 report has to wait in the outbox, where it
  // can still be withdrawn.
  stub.hold();
  import(true);
  play("00");
  ASSERT_TRUE(wait_for([&] { return stub.tried().size() == 1; })) << "s1 is under way";
  play("0");
  ASSERT_TRUE(wait_for([&] { return reporter->entries().size() == 2; }));
  // This takes back the single game of s2. Its report was never tried, so the entry disappears and
  // no reopen is needed.
  service.undo();
  ASSERT_TRUE(wait_for([&] { return reporter->entries().size() == 1; }));
  stub.release();
  ASSERT_TRUE(wait_for([&] { return reporter->entries().empty(); }));
  QTest::qWait(100);
  EXPECT_EQ(stub.tried(), std::vector<ResultReport>{S1_ALPHA_2_0}) << "nothing was sent for s2";
}

TEST_F(Reporting, WhileTheServiceIsDownTheOutboxGrowsAndOnceItIsBackItEmptiesInOrder) {
  stub.answer({ReportReply::Outcome::retry, "api.bracketly.test could not be reached", {}});
  import(true);
  play("00");
  play("0");
  // Two tries or more on the first entry show that it is retried during the outage and not just
  // left waiting.
  ASSERT_TRUE(wait_for([&] { return reporter->entries().size() == 2 && reporter->entries()[0].tries >= 2; }));
  EXPECT_EQ(status_text(), "Bracketly: 2 results waiting");
  EXPECT_EQ(reporter->entries()[0].reason, "api.bracketly.test could not be reached");
  for (const ResultReport& tried : stub.tried()) EXPECT_EQ(tried.match_id, "s1") << "s2 waits behind s1";
  // The file is polled as well as the memory, since it is what a later start has to go on.
  ASSERT_TRUE(wait_for([&] { return read_outbox(outbox_file(), log).entries().size() == 2; }));

  // A default reply means the report was accepted.
  stub.answer({});
  ASSERT_TRUE(wait_for([&] { return stub.confirmed().size() == 2; }));
  EXPECT_EQ(stub.confirmed(), (std::vector<ResultReport>{S1_ALPHA_2_0, S2_CHARLIE}));
  ASSERT_TRUE(wait_for([&] { return status_text() == "Bracketly: all results sent"; })) << status_text();
  ASSERT_TRUE(wait_for([&] { return read_outbox(outbox_file(), log).entries().empty(); }));
  EXPECT_EQ(read_outbox(outbox_file(), log).confirmed().at({"bracketly", "spring-cup"}).at("s2"), S2_CHARLIE);
}

TEST_F(Reporting, ARefusalIsShownAndNotRetriedUntilSentAgainAndDropTakesItOut) {
  stub.answer({ReportReply::Outcome::refused, "unknown set", {}});
  import(true);
  play("00");
  ASSERT_TRUE(wait_for([&] {
    return !reporter->entries().empty() && reporter->entries()[0].state == OutboxEntry::State::refused;
  }));
  EXPECT_EQ(status_text(), "Bracketly refused a result: unknown set");
  // Another match is not held back by it.
  stub.answer({});
  play("0");
  ASSERT_TRUE(wait_for([&] { return stub.confirmed() == std::vector<ResultReport>{S2_CHARLIE}; }));
  // One attempt was the refused s1 and the other the accepted s2.
  EXPECT_EQ(stub.tried().size(), 2u) << "the refused report was not tried again";

  // s2 was confirmed while s1 stood refused, so s1 now comes second in confirmed().
  reporter->send_again(reporter->entries()[0].id);
  ASSERT_TRUE(wait_for([&] { return stub.confirmed().size() == 2; }));
  EXPECT_EQ(stub.confirmed()[1], S1_ALPHA_2_0);

  stub.answer({ReportReply::Outcome::refused, "401 Unauthorized", {}});
  play("1");
  ASSERT_TRUE(wait_for([&] { return status_text() == "Bracketly refused a result: 401 Unauthorized"; }))
      << status_text();
  reporter->drop(reporter->entries()[0].id);
  ASSERT_TRUE(wait_for([&] { return reporter->entries().empty(); }));
  EXPECT_EQ(status_text(), "Bracketly: all results sent");
  ASSERT_TRUE(wait_for([&] { return read_outbox(outbox_file(), log).entries().empty(); }));
  EXPECT_EQ(read_outbox(outbox_file(), log).confirmed().at({"bracketly", "spring-cup"}).at("s3"), S3_CHARLIE)
      << "a dropped result counts as the service's";
  // The four attempts are s1 refused, s2, s1 again and s3 refused. Dropping the entry sends
  // nothing.
  EXPECT_EQ(stub.tried().size(), 4u);
}

TEST_F(Reporting, NothingIsSentWhileOffAndResultsFromBeforeTurningItOnAreTakenAsTheServices) {
  import(false);
  EXPECT_EQ(status_text(), "") << "a tournament that does not report shows nothing";
  play("00");
  QTest::qWait(100);
  EXPECT_TRUE(stub.tried().empty());

  // s1 already ended 2-0 at this point, so it counts as known to the service and s2 is the first
  // report to go out.
  service.set_bracket_report(true);
  play("0");
  ASSERT_TRUE(wait_for([&] { return stub.confirmed().size() == 1; }));
  EXPECT_EQ(stub.confirmed(), std::vector<ResultReport>{S2_CHARLIE});

  // A retry answer leaves the s3 report in the outbox, so there is something to clear when
  // reporting is turned off.
  stub.answer({ReportReply::Outcome::retry, "timed out", 1h});
  play("1");
  ASSERT_TRUE(wait_for([&] { return reporter->entries().size() == 1; }));
  service.set_bracket_report(false);
  ASSERT_TRUE(wait_for([&] { return reporter->entries().empty(); })) << "what waited is not sent";
  EXPECT_EQ(status_text(), "");
}

TEST_F(Reporting, AResultTheServiceSentIsNotSentBack) {
  import(true);
  BracketView view;
  view.teams = tournament.teams;
  for (const auto& [id, match] : tournament.matches) {
    // The view repeats the teams and matches as the tournament has them, so the result of s2 is
    // the one thing the merge finds new.
    BracketMatch known{.id = id, .teams = match.teams, .best_of = match.best_of};
    if (id == "s2") known.result = ReplayPlan{.best_of = 1, .winner_side = 1, .games = {0, 1}};
    view.matches.push_back(known);
  }
  BracketUpdate update;
  update.view = std::make_shared<const BracketView>(view);
  update.service = "Bracketly";
  service.merge_bracket(update);
  ASSERT_TRUE(tournament.get_match("s2").finished) << "played off stream";
  // s1 is still the match on air after the merge, so these two games finish it 2-0.
  play("00");
  ASSERT_TRUE(wait_for([&] { return stub.confirmed().size() == 1; }));
  QTest::qWait(100);
  EXPECT_EQ(stub.tried(), std::vector<ResultReport>{S1_ALPHA_2_0});
}

// A run cut short leaves the outbox as it last wrote it; the tournament, as
// recovered, holds results the outbox may never have heard of.
TEST_F(Reporting, TheNextStartSendsWhatWaitedAndWhatTheLastRunNeverPutInTheOutbox) {
  stub.answer({ReportReply::Outcome::retry, "timed out", 1h});
  import(true);
  play("00");
  play("0");
  ASSERT_TRUE(wait_for([&] { return reporter->entries().size() == 2; }));
  // Once stopped, the reporter no longer puts results in the outbox, so s3 ends up in the
  // tournament alone, as after a run cut short.
  reporter->stop();
  play("1");  // recorded after the outbox was last written
  // start_reporter builds the new reporter before it releases the old one. Without this reset,
  // both would exist at once over the same outbox file.
  reporter.reset();
  ASSERT_EQ(read_outbox(outbox_file(), log).entries().size(), 2u);

  stub.answer({});
  start_reporter();
  EXPECT_TRUE(wait_for([&] { return stub.confirmed().size() == 3; }));
  // The first two come from the file. s3 is not in it, so the new reporter has to find it by
  // comparing the tournament with the outbox, and it goes last.
  EXPECT_EQ(stub.confirmed(), (std::vector<ResultReport>{S1_ALPHA_2_0, S2_CHARLIE, S3_CHARLIE}));
  QTest::qWait(100);
  EXPECT_EQ(stub.confirmed().size(), 3u) << "none twice";
}

}  // namespace
