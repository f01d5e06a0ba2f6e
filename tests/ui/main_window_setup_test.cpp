/*
 * Checks how the main window starts: from its form file, with its menus, from a configured
 * tournament file, and after a step of the start has failed. Whatever a test wants to influence,
 * be it the form text, the configured path or the stored teams, it has to change before the window
 * is made. Tests of the form and the menus just construct the window, while those that look at
 * loading, error boxes and labels open it through the fixture.
 */
#include "window_fixture.h"

#include "base/logger.h"
#include "app/persistence/tournament_file.h"
#include "app/persistence/tournament_setup.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

using WindowSetup = WindowTest;

struct BrokenForm {
  const char* name;
  std::string from;
  std::string to;
  std::string named;  // the error must name this
};
void PrintTo(const BrokenForm& c, std::ostream* os) { *os << c.name; }

class FormContract : public WindowTest, public ::testing::WithParamInterface<BrokenForm> {};

}  // namespace

TEST_P(FormContract, AFormThatBreaksTheContractStopsConstructionNamingTheWidget) {
  // Has to come before construction, which is when the form is read.
  replace_in_form(GetParam().from, GetParam().to);
  try {
    construct_window();
    // FAIL() returns from the test instead of throwing, so it does not end up in the catch below.
    FAIL() << "the window was built from a broken form";
  } catch (const std::runtime_error& failure) {
    EXPECT_NE(std::string(failure.what()).find(GetParam().named), std::string::npos) << failure.what();
  }
}

// The first two cases rename an element so that a lookup by name finds nothing. The third keeps
// the name and changes the class from QLabel to QLineEdit, so it is caught only if the type is
// checked too.
INSTANTIATE_TEST_SUITE_P(
    WindowSetup, FormContract,
    ::testing::Values(BrokenForm{"missing_widget", "name=\"undo_button\">", "name=\"undo_button_old\">", "undo_button"},
                      BrokenForm{"missing_action", "<action name=\"actionHelp\">", "<action name=\"actionAbout\">",
                                 "actionHelp"},
                      BrokenForm{"wrong_kind", "<widget class=\"QLabel\" name=\"up_next_match\">",
                                 "<widget class=\"QLineEdit\" name=\"up_next_match\">", "up_next_match"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowSetup, AMissingFormFileStopsConstructionNamingThePath) {
  std::filesystem::remove(folder() + "/static/form.ui");
  try {
    construct_window();
    FAIL() << "the window was built without its form";
  } catch (const std::runtime_error& failure) {
    EXPECT_NE(std::string(failure.what()).find("static/form.ui"), std::string::npos) << failure.what();
  }
}

TEST_F(WindowSetup, TheWindowIsShownTitledAndCarriesTheMenus) {
  Ui& window = construct_window();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.windowTitle(), "Zentrel");
  EXPECT_FALSE(window.windowIcon().isNull());
  EXPECT_EQ(form_of(window).actionNew->parent(), &window);
  // An action tied to no widget is in no menu or toolbar, so the user could not reach it.
  EXPECT_FALSE(form_of(window).actionSave->associatedWidgets().isEmpty());
}

// New and Exit act without asking, so no single keystroke may reach them; the
// menu entries stay.
TEST_F(WindowSetup, NewAndExitHaveNoShortcutButStayInTheFileMenu) {
  Ui& window = construct_window();
  for (QAction* action : {form_of(window).actionNew, form_of(window).actionExit}) {
    SCOPED_TRACE(action->objectName().toStdString());
    EXPECT_TRUE(action->shortcut().isEmpty()) << action->shortcut().toString().toStdString();
    EXPECT_FALSE(action->associatedWidgets().isEmpty()) << "not in a menu";
  }
  // Goes through the window's other actions as well, so neither key combination can come back on a
  // different entry.
  for (const QAction* action : window.findChildren<QAction*>()) {
    for (const char* wiping : {"Ctrl+N", "Ctrl+Q"}) {
      EXPECT_NE(action->shortcut(), QKeySequence(wiping)) << action->objectName().toStdString();
    }
  }
  // The ampersand marks the letter used inside the open menu, N and x here; it is not part of
  // shortcut().
  EXPECT_EQ(form_of(window).actionNew->text(), "&New");
  EXPECT_EQ(form_of(window).actionExit->text(), "E&xit");
}

TEST_F(WindowSetup, TheConfiguredFileIsLoadedAndTheTournamentLogged) {
  // The team goes into a separate tournament that is saved to disk, so seeing it in the window
  // proves that the file was read.
  Tournament saved;
  setup(saved, folder());
  Team team;
  team.id = "saved-team";
  team.name = "Saved";
  team.tricode = "SAV";
  saved.add_team(team);
  const std::string path = save_to(saved, folder() + "/saved.json");
  config_->set_open_file(path);

  Ui& window = open_window();

  EXPECT_EQ(row_texts(form_of(window).team_list_widget), (QStringList{"SAV: Saved", "TBD: TBD"}));
  bool logged = false;
  for (const std::string& line : log_lines()) {
    // rfind with position 0 matches at the start of the line only, which makes this a prefix test.
    logged = logged || (line.rfind("zentrel_main - DEBUG - ", 0) == 0 && line.find("saved-team") != std::string::npos);
  }
  EXPECT_TRUE(logged);
  EXPECT_TRUE(dialogs_.messages().empty());
}

TEST_F(WindowSetup, AFailedStepIsReportedAndTheWindowIsStillFullyWired) {
  // The JSON breaks off inside an array, so parsing it fails.
  std::ofstream(folder() + "/broken.json") << "{\"teams\": [";
  config_->set_open_file(folder() + "/broken.json");
  // Stored before the window opens, to show that the failed load leaves existing teams in place.
  tournament_.add_team([] {
    Team team;
    team.id = "kept";
    team.name = "Kept";
    return team;
  }());

  Ui& window = open_window();

  ASSERT_EQ(dialogs_.messages().size(), 1u);
  EXPECT_EQ(dialogs_.messages()[0].title, "An unexpected error occurred.");
  // The steps after the failed load ran: lists filled, fields set, buttons wired.
  EXPECT_EQ(form_of(window).team_list_widget->count(), 2);
  EXPECT_FALSE(form_of(window).team1_final_score_field->isEnabled());
  EXPECT_EQ(form_of(window).add_match_team1_dropdown->currentIndex(), -1);
  const std::string alpha = add_team("Alpha", "ALP");
  // Changes the store without telling the window; the match appears in the list only if the
  // refresh button is connected.
  add_match(alpha, "kept");
  form_of(window).refresh_ui_button->click();
  EXPECT_EQ(form_of(window).match_list_widget->count(), 1);
  form_of(window).team1_win_button->click();
  EXPECT_EQ(tournament_.game_history.size(), 1u);
}

TEST_F(WindowSetup, SetUpWritesTheLabelsOnce) {
  add_match(add_team("Alpha", "ALP"), add_team("Bravo", "BRA"), 1);
  open_window();
  // Nothing is clicked after opening, so the text comes from the start alone. The whole content is
  // compared, so a second line would fail.
  EXPECT_EQ(label_file("current-match-teams.txt"), "Alpha vs Bravo\n");
}
