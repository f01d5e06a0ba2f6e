/*
 * Follows the reporting of match results to a bracket service from the window's side, with a stub
 * in place of the service. An import sets the tournament's source, which decides whether the
 * report action is shown and enabled. Once reporting is on, a win is sent in the background, and a
 * refused result waits in a list to be sent again or dropped. The test runs as one sequence, since
 * each stage starts from the matches and queue left before it.
 */
#include "window_fixture.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "app/imports/import_providers.h"
#include "app/imports/provider_import.h"
#include "support/report_stub.h"

namespace {

// Registered before the core is made, which takes the providers that report then.
struct ReportingService {
  // The stub has to stay declared above the registration: members are initialized in this order,
  // and the registration takes its provider from the stub.
  ReportStub stub;
  ImportProviderRegistration registration{stub.provider()};
};

// Bases are built from left to right, so naming ReportingService first registers the provider
// before the window fixture exists and removes it after the fixture is gone.
class ReportPanelTest : public ReportingService, public WindowTest {
 protected:
  // Alpha vs Bravo, then Charlie vs Delta, best-of-1 each, as an import from `provider` leaves them.
  void import_from(const std::string& provider) {
    BuiltImport built;
    Tournament& imported = built.tournament;
    for (const auto& [id, name] : {std::pair{"e1", "Alpha"}, {"e2", "Bravo"}, {"e3", "Charlie"}, {"e4", "Delta"}}) {
      imported.add_team(Team{id, name, "", 0, "", ""});
    }
    for (const auto& [id, first, second] : {std::tuple{"s1", "e1", "e2"}, {"s2", "e3", "e4"}}) {
      Match match(id);
      match.teams = {first, second};
      imported.add_match(match);
    }
    // The last value leaves reporting off, so an import alone sends nothing until the action is
    // triggered.
    imported.bracket_source = BracketSource{provider, "spring-cup", false};
    service_->take_import(std::move(built));
  }

  // The row must exist and have an item in every column, so callers check the row count first.
  static QStringList row(const QTableWidget* list, int index) {
    QStringList texts;
    for (int column = 0; column < list->columnCount(); ++column) texts << list->item(index, column)->text();
    return texts;
  }
};

TEST_F(ReportPanelTest, TurnsReportingOnAndListsWhatWaitsWithSendAgainAndDrop) {
  config_->use_provider_key("bracketly_token", "test-token");
  Ui& window = open_window();
  window.set_result_reporter(&core_.reporter());
  auto* report = window.findChild<QAction*>("report_results");
  auto* status = window.statusBar()->findChild<QLabel*>("report_status");
  auto* tabs = window.findChild<QTabWidget*>("panels_tab_widget");
  auto* page = window.findChild<QWidget*>("reports_tab");
  auto* list = window.findChild<QTableWidget*>("report_list");
  auto* send_again = window.findChild<QPushButton*>("report_send_again");
  auto* drop = window.findChild<QPushButton*>("report_drop");
  ASSERT_TRUE(report && status && tabs && page && list && send_again && drop);
  EXPECT_FALSE(report->isVisible()) << "a tournament of no service offers nothing";

  import_from("faceit");
  EXPECT_TRUE(report->isVisible());
  EXPECT_FALSE(report->isEnabled());
  EXPECT_EQ(report->text(), "Report results: FACEIT's API takes no results");

  import_from("bracketly");
  EXPECT_TRUE(report->isEnabled());
  EXPECT_FALSE(report->isChecked());
  EXPECT_EQ(report->text(), "Report results to Bracketly");
  EXPECT_TRUE(status->isHidden());
  // The page is still found as a child of the window while it is not among the tabs, hence the
  // index of -1.
  EXPECT_EQ(tabs->indexOf(page), -1);

  report->trigger();
  EXPECT_TRUE(tournament_.bracket_source->report);
  EXPECT_TRUE(report->isChecked());
  EXPECT_EQ(status->text(), "Bracketly: all results sent");
  EXPECT_EQ(tabs->tabText(tabs->indexOf(page)), "Reports");

  // The reply is set before the win, because sending may start as soon as the result is in.
  stub.answer({ReportReply::Outcome::refused, "unknown set", {}});
  service_->win(0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return status->text() == "Bracketly refused a result: unknown set"; }, 10'000))
      << status->text().toStdString();
  ASSERT_EQ(list->rowCount(), 1);
  EXPECT_EQ(row(list, 0), (QStringList{"Alpha vs Bravo", "1-0", "refused: unknown set"}));
  EXPECT_FALSE(send_again->isEnabled()) << "nothing chosen";

  // A default reply counts as accepted: the row disappears and the status goes back to all sent.
  stub.answer({});
  list->selectRow(0);
  send_again->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->rowCount() == 0; }, 10'000));
  EXPECT_EQ(status->text(), "Bracketly: all results sent");

  stub.answer({ReportReply::Outcome::refused, "401 Unauthorized", {}});
  // The first win ended the best-of-1, so this one belongs to Charlie vs Delta. Index 1 is the
  // second team, which gives 0-1.
  service_->win(1);
  // The row count is tested first, so the row is not read while the list is still empty.
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->rowCount() == 1 && row(list, 0)[2] == "refused: 401 Unauthorized"; },
                              10'000));
  EXPECT_EQ(row(list, 0), (QStringList{"Charlie vs Delta", "0-1", "refused: 401 Unauthorized"}));
  list->selectRow(0);
  drop->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->rowCount() == 0; }, 10'000));
  // The three attempts are the refused first result, its second sending and the refused second
  // result. Dropping adds none.
  EXPECT_EQ(stub.tried().size(), 3u);

  report->trigger();
  EXPECT_FALSE(tournament_.bracket_source->report);
  EXPECT_TRUE(status->isHidden());
  EXPECT_EQ(tabs->indexOf(page), -1);
}

}  // namespace
