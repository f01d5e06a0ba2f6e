#pragma once

#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/commands/change_pipeline.h"
#include "app/commands/control_state.h"
#include "app/commands/tournament_service.h"
#include "app/imports/import_providers.h"
#include "app/persistence/config.h"
#include "app/reporting/result_reporter.h"
#include "app/startup/install_settings.h"
#include "engine/tournament.h"
#include "support/report_stub.h"
#include "support/test_helpers.h"

inline ResultReport result_of(const std::string& match, std::array<std::string, 2> teams, const std::string& winner,
                              std::vector<std::string> games) {
  return {ResultReport::Kind::result, match, std::move(teams), winner, std::move(games)};
}
inline ResultReport reopen_of(ResultReport result) {
  result.kind = ResultReport::Kind::reopen;
  return result;
}

// The store's side as far as reporting needs it (no labels, no recovery copy),
// with the stub service registered as a provider and the outbox kept in a
// temporary folder. Alpha, Bravo, Charlie and Delta ("e1" to "e4", the
// service's entrant ids) play "s1" (Alpha vs Bravo, best-of-3), then "s2"
// (Charlie vs Delta) and "s3" (Alpha vs Charlie), each best-of-1.
class ReportingTest : public ::testing::Test {
 protected:
  static constexpr int kWaitMs = 10'000;

  ReportingTest() {
    settings.provider_settings["bracketly_api"] = "http://bracketly.invalid";
    start_reporter();
  }

  void start_reporter() {
    reporter = std::make_unique<ResultReporter>(
        tournament, config, settings, pipeline, outbox_file(), log,
        ReportSender::Timing{std::chrono::milliseconds(20), std::chrono::milliseconds(100), {}});
  }

  std::string outbox_file() const { return data.file("recovery/outbox.json"); }

  // The tournament as an import from the stub service leaves it.
  void import(bool report) {
    BuiltImport built;
    Tournament& imported = built.tournament;
    for (const auto& [id, name] : {std::pair{"e1", "Alpha"}, {"e2", "Bravo"}, {"e3", "Charlie"}, {"e4", "Delta"}}) {
      imported.add_team(Team{id, name, "", 0, "", ""});
    }
    for (const auto& [id, first, second, best_of] :
         {std::tuple{"s1", "e1", "e2", 3}, {"s2", "e3", "e4", 1}, {"s3", "e1", "e3", 1}}) {
      Match match(id);
      match.teams = {first, second};
      match.best_of = best_of;
      imported.add_match(match);
    }
    imported.bracket_source = BracketSource{"bracketly", "spring-cup", true, report};
    service.take_import(std::move(built));
  }

  // Games of the match on air, by the side that won each: "001" is two games to the first team, then one to the second.
  void play(const std::string& sides) {
    for (const char side : sides) service.win(side - '0');
  }

  bool wait_for(const std::function<bool()>& done) { return QTest::qWaitFor(done, kWaitMs); }
  std::string status_text() const {
    std::string text;
    for (const ReportStatus& status : reporter->status()) text += (text.empty() ? "" : "; ") + report_status_text(status);
    return text;
  }

  TempFolder data;
  ReportStub stub;
  ImportProviderRegistration registration{stub.provider()};
  Tournament tournament;
  ControlState control;
  Config config = config_from_json("", Json{{"bracketly_token", "test-token"}});
  InstallSettings settings;
  ChangePipeline pipeline{tournament, control, config, nullptr, nullptr};
  Logger log;
  TournamentService service{tournament, control, config, pipeline, log};
  std::unique_ptr<ResultReporter> reporter;  // last: it observes the pipeline
};
