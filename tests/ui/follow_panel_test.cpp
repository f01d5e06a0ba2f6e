/*
 * Walks the controls for following an online bracket through one life cycle: a tournament of no
 * service, an import from Challonge, following switched off, a difference reported, and a new
 * tournament. The import and the new tournament go through service_, the differences through the
 * core's follower, and the test checks that the menu entries, status label and dialog keep up.
 */
#include "window_fixture.h"

#include "app/imports/provider_import.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QStatusBar>

namespace {

using FollowPanelTest = WindowTest;

// A tournament imported from Challonge, as its import leaves it (no poll made yet).
BuiltImport challonge_import(const Tournament& base) {
  BuiltImport built;
  built.tournament = base.snapshot();
  // The last value is the follow flag, so the toggle is expected to be checked right after the
  // import.
  built.tournament.bracket_source = BracketSource{"challonge", "spring-cup", true};
  return built;
}

TEST_F(FollowPanelTest, ShowsTheFollowedServiceItsToggleAndItsDifferences) {
  Ui& window = open_window();
  // The window gets its follower here, before the controls are looked up by object name.
  window.set_bracket_follower(&core_.follower());
  auto* follow = window.findChild<QAction*>("follow_bracket");
  auto* differences = window.findChild<QAction*>("bracket_differences");
  auto* status = window.statusBar()->findChild<QLabel*>("follow_status");
  ASSERT_TRUE(follow && differences && status);
  EXPECT_FALSE(follow->isVisible());
  EXPECT_TRUE(status->isHidden()) << "a tournament of no service shows nothing";

  add_team("Alpha", "ALP", "t1");
  add_team("Bravo", "BRA", "t2");
  service_->take_import(challonge_import(tournament_));
  EXPECT_TRUE(follow->isVisible());
  EXPECT_TRUE(follow->isChecked());
  EXPECT_EQ(follow->text(), "Follow Challonge");
  EXPECT_EQ(differences->text(), "Differences with Challonge…");
  EXPECT_EQ(status->text(), "Challonge: followed, no update yet");

  follow->trigger();
  // The toggle changes the tournament itself and not just the menu entry.
  EXPECT_FALSE(tournament_.bracket_source->follow);
  EXPECT_FALSE(follow->isChecked());
  EXPECT_EQ(status->text(), "Challonge: not followed");

  const std::string text = "Alpha vs Bravo (Challonge match 7): not on Challonge; kept";
  // The key is the match number on the service, the value the line shown to the operator.
  core_.follower().differences().set("Challonge", {{"7", text}});
  EXPECT_EQ(window.statusBar()->currentMessage().toStdString(), text) << "a new difference shows at once";
  differences->trigger();
  auto* dialog = window.findChild<QDialog*>("bracket_differences_dialog");
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->windowTitle(), "Differences with Challonge");
  EXPECT_EQ(row_texts(dialog->findChild<QListWidget*>("bracket_difference_list")),
            QStringList{QString::fromStdString(text)});
  dialog->close();

  service_->new_tournament();
  EXPECT_FALSE(follow->isVisible());
  EXPECT_TRUE(status->isHidden());
  // The closed dialog still exists, and its list has to be emptied along with the tournament it
  // described.
  EXPECT_EQ(dialog->findChild<QListWidget*>("bracket_difference_list")->count(), 0);
}

}  // namespace
