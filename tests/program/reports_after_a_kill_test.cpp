/*
 * Checks that result reports still waiting when the program is killed are sent by the next start,
 * each of them once. The second test starts the first as a child process, waits for a line in its
 * output, kills it, takes one report out of the outbox and opens a core over the same folder. That
 * folder is the state the two share; without the variable that names it, the first test skips
 * itself.
 */
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/imports/import_providers.h"
#include "app/reporting/outbox_file.h"
#include "base/file_io.h"
#include "base/json_text.h"
#include "program/core.h"
#include "support/report_stub.h"
#include "support/test_helpers.h"

// A run of the core that is killed (SIGKILL) with reports waiting, and the next
// start over the same data folder: the killed run is this test program started
// again with the folder in ZENTREL_KILLED_RUN_FOLDER.
namespace {

using namespace std::chrono_literals;

constexpr const char* kFolderVariable = "ZENTREL_KILLED_RUN_FOLDER";

// The killed run and the restart both take their options from here, so they look for the
// tournament, the recovery copy and the outbox in the same places.
CoreOptions options_in(const std::string& folder) {
  CoreOptions options = CoreOptions::store_only(folder);
  options.config = config_from_json(folder, Json{{"openfile", folder + "/tournament.json"}, {"bracketly_token", "t"}});
  options.write_labels = false;
  options.recover_last_run = true;
  options.report_timing = {10ms, 50ms, {}};
  return options;
}

std::string outbox_path(const std::string& folder) { return folder + "/recovery/outbox.json"; }

const ResultReport S1 = {ResultReport::Kind::result, "s1", {"e1", "e2"}, "e1", {"e1"}};
const ResultReport S2 = {ResultReport::Kind::result, "s2", {"e3", "e4"}, "e4", {"e4"}};
const ResultReport S3 = {ResultReport::Kind::result, "s3", {"e1", "e3"}, "e1", {"e1"}};

// The run that is killed: three matches won while the service cannot be reached.
TEST(KilledRun, RecordsThreeResultsTheServiceNeverGets) {
  const char* folder = std::getenv(kFolderVariable);
  if (folder == nullptr) GTEST_SKIP() << "the run ReportsAfterAKill starts and kills";
  ReportStub stub;
  // The answer asks for a retry and confirms nothing, so the reports are still in the outbox when
  // the kill comes.
  stub.answer({ReportReply::Outcome::retry, "api.bracketly.test could not be reached", 1h});
  const ImportProviderRegistration registration(stub.provider());
  Core core(options_in(folder));
  BuiltImport built;
  for (const auto& [id, name] : {std::pair{"e1", "Alpha"}, {"e2", "Bravo"}, {"e3", "Charlie"}, {"e4", "Delta"}}) {
    built.tournament.add_team(Team{id, name, "", 0, "", ""});
  }
  for (const ResultReport& result : {S1, S2, S3}) {
    Match match(result.match_id);
    match.teams = {result.teams[0], result.teams[1]};
    built.tournament.add_match(match);
  }
  built.tournament.bracket_source = BracketSource{"bracketly", "spring-cup", true, true};
  core.service().take_import(std::move(built));
  // One win ends each match: sides 0, 1 and 0 make e1, e4 and e1 the winners, just as S1, S2 and
  // S3 say.
  for (const int side : {0, 1, 0}) core.service().win(side);
  // The outbox and the recovery copy must both be on disk before the line below is printed,
  // because the parent kills this run as soon as it reads that line.
  ASSERT_TRUE(QTest::qWaitFor([&] { return read_outbox(outbox_path(folder), {}).entries().size() == 3; }, 10'000));
  core.recovery()->wait_until_written();
  // std::endl also flushes; output to a pipe is buffered, and the parent could otherwise wait for
  // a line still held here.
  std::cout << "RESULTS KEPT" << std::endl;
  QTest::qWait(60'000);  // killed meanwhile
}

TEST(ReportsAfterAKill, EveryReportWaitingIsSentAfterTheRestartAndNoneTwice) {
  TempFolder data;
  QProcess run;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(kFolderVariable, QString::fromStdString(data.path()));
  run.setProcessEnvironment(environment);
  run.setProcessChannelMode(QProcess::MergedChannels);
  run.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=KilledRun.*"});
  ASSERT_TRUE(run.waitForStarted(10'000)) << run.errorString().toStdString();
  std::string output;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (output.find("RESULTS KEPT") == std::string::npos && std::chrono::steady_clock::now() < deadline &&
         run.state() != QProcess::NotRunning) {
    run.waitForReadyRead(100);
    // The output is gathered before it is searched, since the awaited line can arrive split over
    // two reads.
    output += run.readAll().toStdString();
  }
  ASSERT_NE(output.find("RESULTS KEPT"), std::string::npos) << output;
  // A killed process runs no destructors and no clean end, so the marker of a run under way stays
  // in the folder.
  run.kill();
  ASSERT_TRUE(run.waitForFinished(10'000));
  ASSERT_TRUE(path_exists(data.file("recovery/running"))) << "the run was cut short";

  // As though the run had been killed before it wrote its last result to the
  // outbox: the recovered tournament has it, the outbox does not.
  Json kept = Json::parse(read_text(outbox_path(data.path())));
  ASSERT_EQ(kept["reports"].size(), 3u);
  kept["reports"].erase(2);
  write_text(outbox_path(data.path()), to_json_text(kept));

  ReportStub service;
  // The provider is registered before the core is built, so that it is there for the first report
  // the core sends.
  const ImportProviderRegistration registration(service.provider());
  Core core(options_in(data.path()));
  ASSERT_TRUE(core.tournament().bracket_source && core.tournament().bracket_source->report) << "recovered";
  ASSERT_TRUE(QTest::qWaitFor([&] { return service.confirmed().size() == 3; }, 10'000));
  // S1 and S2 were left in the outbox and S3 can come only from the recovered tournament, yet the
  // three must arrive in the order they were played.
  EXPECT_EQ(service.confirmed(), (std::vector<ResultReport>{S1, S2, S3}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return read_outbox(outbox_path(data.path()), {}).entries().empty(); }, 10'000));
  // A second sending could follow the last confirmation, so the test lingers a little before it
  // counts the tries.
  QTest::qWait(100);
  EXPECT_EQ(service.tried().size(), 3u) << "none twice";
  core.shut_down();
}

}  // namespace
