/*
 * Walks through the crew tab in one open window: casters, break texts, countdown, then a new
 * tournament. Each part fills in widgets found by name, presses a button and checks the
 * tournament's crew data or the widget itself. The parts run in order on shared state, so the last
 * step starts from a tab that still shows a caster and a break title.
 */
#include "window_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

namespace {

using CrewTab = WindowTest;

// The checks that follow a press process no events first, so a command must have done its work by
// the time click() returns.
void click(Ui& window, const char* name) { in_window<QPushButton>(window, name)->click(); }

// The tab's buttons are service commands; what it shows follows the tournament.
TEST_F(CrewTab, EditsTheCastersTheBreakTextsAndTheCountdown) {
  add_match(add_team("Night Owls", "OWL"), add_team("Larks", "LRK"), 3);
  Ui& window = open_window();
  auto* tabs = in_window<QTabWidget>(window, "panels_tab_widget");
  EXPECT_EQ(tabs->tabText(tabs->count() - 1), "Crew");

  auto* casters = in_window<QTableWidget>(window, "casters_table");
  click(window, "add_caster_button");
  click(window, "add_caster_button");
  // Two rows go in and one comes out. The spaces around the name are trimmed, and the third value
  // of the kept caster is empty because cell (0, 2) is never set. The table owns the items given
  // to it.
  casters->setItem(0, 0, new QTableWidgetItem(" Ada Lane "));
  casters->setItem(0, 1, new QTableWidgetItem("@adalane"));
  casters->setItem(1, 2, new QTableWidgetItem("he/him"));  // no name: left out
  click(window, "apply_casters_button");
  ASSERT_EQ(tournament_.crew.casters.size(), 1u);
  EXPECT_EQ(tournament_.crew.casters[0], (Caster{"Ada Lane", "@adalane", ""}));
  EXPECT_EQ(casters->rowCount(), 1) << "the table shows what was kept";

  in_window<QLineEdit>(window, "break_title_field")->setText("Starting soon");
  in_window<QLineEdit>(window, "break_message_field")->setText("Back in 5");
  click(window, "apply_break_texts_button");
  EXPECT_EQ(tournament_.crew.break_title, "Starting soon");
  EXPECT_EQ(tournament_.crew.break_message, "Back in 5");

  auto* shown = in_window<QLabel>(window, "countdown_text");
  EXPECT_EQ(shown->text(), "off");
  // The spin box counts minutes: 3 gives "03:00", and the plus button then adds one minute to make
  // "04:00". Setting alone does not start the countdown, hence "(paused)".
  in_window<QSpinBox>(window, "countdown_minutes_spinbox")->setValue(3);
  click(window, "countdown_set_button");
  EXPECT_EQ(shown->text(), "03:00 (paused)");
  click(window, "countdown_plus_button");
  EXPECT_EQ(shown->text(), "04:00 (paused)");
  click(window, "countdown_start_button");
  EXPECT_TRUE(tournament_.crew.countdown.running);
  // A second may pass between the start and this reading, so both texts are accepted.
  EXPECT_TRUE(shown->text() == "04:00" || shown->text() == "03:59") << shown->text().toStdString();
  click(window, "countdown_pause_button");
  EXPECT_FALSE(tournament_.crew.countdown.running);
  click(window, "countdown_clear_button");
  EXPECT_EQ(shown->text(), "off");
  EXPECT_FALSE(tournament_.crew.countdown.set);

  // Another tournament brings its own crew, and the tab shows it.
  service_->new_tournament();
  // The change came from the service and not from a button of the tab, so empty widgets here show
  // that the tab follows the tournament.
  EXPECT_EQ(casters->rowCount(), 0);
  EXPECT_EQ(in_window<QLineEdit>(window, "break_title_field")->text(), "");
}

}  // namespace
