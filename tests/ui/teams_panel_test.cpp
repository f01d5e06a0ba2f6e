/*
 * Drives the team panels of a real window through their widgets and checks each result both in the
 * store and on screen. A test may fill `tournament_` first, then calls open_window() and takes
 * widget pointers from form_of(). It sets texts and rows, clicks buttons or calls the window's
 * command directly, and reads the outcome without running the event loop, so the panels have to
 * follow every change at once. File dialogs are answered from `dialogs_`, whose answers must be
 * queued before the click that opens the dialog.
 */
#include "window_fixture.h"

#include "ui/number_text.h"
#include "ui/widget_values.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>

namespace {

using TeamEditing = WindowTest;

// Qt separates the entries of a filter with ";;". The dialog test compares the whole string, so a
// file type added to the panel has to be added here too, in the same place.
const QString kPictureFilter = "Image Files (*.png *.jpg *.gif *.mp4 *.mov *.avi *.mkv);;All Files (*)";

// Teams of the store other than the placeholder, in store order.
std::vector<Team> real_teams(const Tournament& tournament) {
  // The result holds copies, so it does not follow later changes of the store. With only the
  // placeholder present it is empty, and callers must not use front() or back() on it then.
  std::vector<Team> teams;
  for (const auto& [id, team] : tournament.teams) {
    if (id != PLACEHOLDER_ID) teams.push_back(team);
  }
  return teams;
}

// Finds rows by id, so tests do not depend on the order or the wording of the list. An unknown id
// gives -1, which setCurrentRow() takes as "no current row": the checks after it fail, but nothing
// crashes.
int row_of(const QListWidget* list, const std::string& id) {
  for (int row = 0; row < list->count(); ++row) {
    if (row_id(list->item(row)) == id) return row;
  }
  return -1;
}

}  // namespace

// One window and one store serve all the cases, so teams pile up from case to case. That is why
// the size is compared with the count before the command and not with a fixed number.
TEST_F(TeamEditing, AddTeamNeedsANameOrATricode) {
  struct Case {
    const char* name;
    const char* tricode;
    bool added;
    const char* listed_as;
  };
  const Case cases[] = {
      {"Night Owls", "", true, "Night Owls"},
      {"", "OWL", true, "OWL"},
      {"", "", false, ""},
  };
  const FormWidgets& form = form_of(open_window());
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.name) + "/" + test.tricode);
    const std::size_t teams_before = tournament_.teams.size();
    form.add_team_name_field->setText(test.name);
    form.add_team_tricode_field->setText(test.tricode);
    // The two fields keep the values of the previous case until both are set, so the button is
    // read only after the second setText().
    EXPECT_EQ(form.add_team_button->isEnabled(), test.added);
    window_->add_team();  // the command itself, whatever the button's state
    // Fatal on purpose: the back() below needs at least one real team in the store.
    ASSERT_EQ(tournament_.teams.size(), teams_before + (test.added ? 1 : 0));
    if (!test.added) continue;
    const Team added = real_teams(tournament_).back();
    EXPECT_EQ(added.name, test.name);
    EXPECT_EQ(added.tricode, test.tricode);
    // A UUID in its usual text form has 32 hex digits and 4 hyphens, 36 characters.
    EXPECT_EQ(added.id.size(), 36u) << "a fresh UUID";
    // The new team is listed before the placeholder, and the combo boxes follow.
    const int rows = form.team_list_widget->count();
    // After the first case the list has 2 rows, the team in row 0 and the placeholder in row 1;
    // after the second it has 3, with "OWL" in row 1. A team with only one of the two names is
    // listed by that one, without a colon.
    EXPECT_EQ(form.team_list_widget->item(rows - 2)->text(), test.listed_as);
    EXPECT_EQ(row_id(form.team_list_widget->item(rows - 1)), PLACEHOLDER_ID);
    EXPECT_EQ(form.add_match_team1_dropdown->count(), rows);
  }
}

// Both name fields show a 30-character name whole in a 1280x800 window.
TEST_F(TeamEditing, TheNameFieldsFitAThirtyCharacterName) {
  Ui& window = open_window();
  window.resize(1280, 800);
  // The new size reaches the layout through events; without this call the fields could still have
  // their old widths.
  QApplication::processEvents();
  // A window that did not take the size, for instance because of a larger minimum, would make the
  // widths below meaningless.
  ASSERT_EQ(window.size(), QSize(1280, 800));
  const FormWidgets& form = form_of(window);
  for (QLineEdit* field : {form.add_team_name_field, form.edit_team_name_field}) {
    // The text gets the field's width less the style's frame and 2 more pixels on each side: a 200
    // pixel field with a frame of 2 leaves 200 - 2 * (2 + 2) = 192.
    const int room = field->width() - 2 * (field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 2);
    for (const QString name : {"Northwind Wolves Esports Squad", "Wolverhampton Wanderers Gaming"}) {
      // Guards the sample itself, so that an edited name cannot quietly make the test easier.
      ASSERT_EQ(name.size(), 30);
      EXPECT_LE(field->fontMetrics().horizontalAdvance(name), room)
          << field->objectName().toStdString() << ": " << name.toStdString();
    }
  }
}

TEST_F(TeamEditing, AddTeamTakesPointsAndPicturesThenClearsThePanel) {
  const FormWidgets& form = form_of(open_window());
  // The answers are used up in click order: the first goes to the logo, the second to the hero
  // picture.
  dialogs_.file_answers = {"/media/logos/owls.png", "/media/heroes/owl hero.mp4"};
  form.add_team_icon_button->click();
  form.add_team_hero_button->click();
  // The label shows the last part of the path only, while the team stored further down has to
  // carry the full path.
  EXPECT_EQ(form.add_team_icon_label->text(), "owls.png");
  EXPECT_EQ(form.add_team_hero_label->text(), "owl hero.mp4");

  form.add_team_name_field->setText("Night Owls");
  form.add_team_tricode_field->setText("OWL");
  // The blanks are part of the test: the points are trimmed before they are read, so this counts
  // as 7.
  form.add_team_points_field->setText(" 7 ");
  ASSERT_TRUE(form.add_team_button->isEnabled());
  form.add_team_button->click();

  const std::vector<Team> teams = real_teams(tournament_);
  ASSERT_EQ(teams.size(), 1u);
  EXPECT_EQ(teams[0].points, 7);
  EXPECT_EQ(teams[0].logo_small, "/media/logos/owls.png");
  EXPECT_EQ(teams[0].logo_big, "/media/heroes/owl hero.mp4");
  for (const QLineEdit* field : {form.add_team_name_field, form.add_team_tricode_field, form.add_team_points_field}) {
    EXPECT_TRUE(field->text().isEmpty()) << field->objectName().toStdString();
  }
  // Clearing the name and the tricode has to disable the button again, as neither is left to name
  // a team.
  EXPECT_FALSE(form.add_team_button->isEnabled());
  EXPECT_EQ(form.add_team_icon_label->text(), "No Logo.");
  EXPECT_EQ(form.add_team_hero_label->text(), "No Hero Icon.");
  // The marker is the full path kept beside the label's short text, and nullopt means no picture
  // is chosen. It has to go together with the text, or the next team would inherit the path.
  EXPECT_EQ(filename_marker(form.add_team_icon_label), std::nullopt);
  EXPECT_EQ(filename_marker(form.add_team_hero_label), std::nullopt);

  // The next team starts without the previous pictures.
  form.add_team_name_field->setText("Larks");
  // click() does nothing on a disabled button, so this also relies on the name alone having
  // enabled it.
  form.add_team_button->click();
  EXPECT_EQ(real_teams(tournament_).back().logo_small, "");
  EXPECT_EQ(real_teams(tournament_).back().points, 0);
}

// Blanks, tabs and line breaks at the ends are dropped; what remains must be an optional single
// sign followed directly by digits. Anything else gives 0, so the caller cannot tell a typed "0"
// from unreadable text.
TEST_F(TeamEditing, PointsTextIsAWholeNumberOrZero) {
  struct Case {
    const char* text;
    int points;
  };
  // The limits of a 32-bit int are still read exactly, while 99999999999 is beyond them and gives
  // 0 instead of the nearest limit. The lowest value is written with LL because 2147483648 does
  // not fit an int before the minus is applied.
  const Case cases[] = {
      {"", 0},        {"12", 12},     {" 12 ", 12},  {"\t-3\n", -3},      {"+4", 4},
      {"-0", 0},      {"abc", 0},     {"1.5", 0},    {"3 4", 0},          {"- 3", 0},
      {"0x10", 0},    {"1e3", 0},     {"--2", 0},    {"99999999999", 0},  {"2147483647", 2147483647},
      {"-2147483648", -2147483648LL},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(points_from_text(test.text), test.points) << '"' << test.text << '"';
  }
}

TEST_F(TeamEditing, PictureDialogAsksForAnImageAndCancelKeepsTheLabel) {
  const FormWidgets& form = form_of(open_window());
  struct Case {
    QPushButton* button;
    QLabel* label;
  };
  const Case cases[] = {
      {form.add_team_icon_button, form.add_team_icon_label},
      {form.add_team_hero_button, form.add_team_hero_label},
      {form.edit_tbd_team_icon_select_button, form.edit_tbd_team_icon_current_icon},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label->objectName().toStdString());
    // Forgets the dialogs of the previous case, so that the count of 1 below stands for this click
    // alone.
    dialogs_.shown.clear();
    // A path with backslashes must be cut to "first.png" on every platform the test runs on, not
    // just on Windows.
    dialogs_.file_answers = {"C:\\logos\\first.png"};
    test.button->click();
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].kind, ScriptedDialogs::Kind::OpenFile);
    EXPECT_EQ(dialogs_.shown[0].title, "Select a team icon");
    EXPECT_EQ(dialogs_.shown[0].text, kPictureFilter);
    EXPECT_TRUE(dialogs_.shown[0].has_parent);
    EXPECT_EQ(test.label->text(), "first.png");
    EXPECT_EQ(filename_marker(test.label), QString("C:\\logos\\first.png"));

    test.button->click();  // no answer queued: cancelled
    // Text and marker must both survive: a marker lost alone would leave a label naming a picture
    // that is no longer chosen.
    EXPECT_EQ(test.label->text(), "first.png");
    EXPECT_EQ(filename_marker(test.label), QString("C:\\logos\\first.png"));
  }
}

TEST_F(TeamEditing, SelectingATeamFillsTheEditPanel) {
  Team owls;
  owls.id = "owls";
  owls.name = "Night Owls";
  owls.tricode = "OWL";
  owls.points = 4;
  owls.logo_small = "/media/owls.png";
  owls.logo_big = "/media/owls-hero.png";
  tournament_.add_team(owls);
  // This team has no pictures, which the second half of the test needs.
  add_team("Larks", "LRK", "larks");
  const FormWidgets& form = form_of(open_window());
  // Nothing is selected after opening, so there is no team to edit yet.
  EXPECT_FALSE(form.edit_team_button->isEnabled());

  form.team_list_widget->setCurrentRow(row_of(form.team_list_widget, "owls"));
  EXPECT_EQ(window_->selected_team(), "owls");
  EXPECT_EQ(form.edit_team_name_field->text(), "Night Owls");
  EXPECT_EQ(form.edit_team_tricode_field->text(), "OWL");
  EXPECT_EQ(form.edit_team_points_field->text(), "4");
  EXPECT_EQ(form.edit_team_icon_label->text(), "owls.png");
  EXPECT_EQ(form.edit_team_hero_label->text(), "owls-hero.png");
  for (const QPushButton* button : {form.edit_team_button, form.edit_team_icon_button, form.edit_team_hero_button}) {
    EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
  }

  // Going from a team with pictures to one without has to reset labels and markers; otherwise the
  // owls' files would seem to belong to the larks.
  form.team_list_widget->setCurrentRow(row_of(form.team_list_widget, "larks"));
  EXPECT_EQ(form.edit_team_icon_label->text(), "No Logo.");
  EXPECT_EQ(form.edit_team_hero_label->text(), "No Hero Icon.");
  EXPECT_EQ(filename_marker(form.edit_team_icon_label), std::nullopt);
  EXPECT_EQ(filename_marker(form.edit_team_hero_label), std::nullopt);

}

TEST_F(TeamEditing, EditKeepsPicturesUnlessNewOnesAreChosen) {
  Team owls;
  owls.id = "owls";
  owls.name = "Night Owls";
  owls.tricode = "OWL";
  owls.logo_small = "/media/owls.png";
  owls.logo_big = "/media/owls-hero.png";
  tournament_.add_team(owls);
  const std::string larks = add_team("Larks", "LRK", "larks");
  // The match puts the team's name into the match list, where the rename can be seen further down.
  add_match("owls", larks, 3);
  const FormWidgets& form = form_of(open_window());

  form.team_list_widget->setCurrentRow(row_of(form.team_list_widget, "owls"));
  form.edit_team_name_field->setText("Day Owls");
  // Not a whole number, so it is read as 0; the edit still goes through and is not refused.
  form.edit_team_points_field->setText("x");
  form.edit_team_button->click();

  const Team edited = tournament_.get_team("owls");
  EXPECT_EQ(edited.name, "Day Owls");
  // The tricode was not typed again: selecting the team had put it into the panel, and the edit
  // writes it back from there.
  EXPECT_EQ(edited.tricode, "OWL");
  EXPECT_EQ(edited.points, 0);
  EXPECT_EQ(edited.logo_small, "/media/owls.png");
  EXPECT_EQ(edited.logo_big, "/media/owls-hero.png");
  EXPECT_EQ(real_teams(tournament_).front().id, "owls") << "keeps its place in the store";
  // The panel is emptied; the match list shows the new name at once.
  EXPECT_TRUE(form.edit_team_name_field->text().isEmpty());
  EXPECT_EQ(form.edit_team_icon_label->text(), "No Icon.");
  EXPECT_EQ(filename_marker(form.edit_team_icon_label), std::nullopt);
  EXPECT_EQ(form.edit_team_hero_label->text(), "owls-hero.png");
  EXPECT_EQ(form.match_list_widget->item(0)->text(), "Day Owls vs Larks, BO3");
  EXPECT_FALSE(form.edit_match_button->isEnabled());
  EXPECT_TRUE(form.team_list_widget->selectedItems().isEmpty());

  // With nothing selected, Edit does nothing.
  form.edit_team_name_field->setText("Nobody");
  // Called directly so that the command's own check for a selected team is tested, not just the
  // state of the button.
  window_->edit_team();
  EXPECT_EQ(tournament_.get_team("owls").name, "Day Owls");

  // A newly chosen logo replaces the old one.
  form.team_list_widget->setCurrentRow(row_of(form.team_list_widget, "owls"));
  // Only a logo is chosen this time. Each picture is decided by itself, so the hero picture must
  // stay as it was.
  dialogs_.file_answers = {"/media/new-owls.png"};
  form.edit_team_icon_button->click();
  form.edit_team_button->click();
  EXPECT_EQ(tournament_.get_team("owls").logo_small, "/media/new-owls.png");
  EXPECT_EQ(tournament_.get_team("owls").logo_big, "/media/owls-hero.png");
}

// Three teams meet in three matches, two of them with the owls. Deleting the owls must therefore
// leave just the larks against the wrens, in the store, the schedule and the lists.
TEST_F(TeamEditing, DeleteNeedsTheConfirmBoxAndTakesTheTeamsMatchesAlong) {
  const std::string owls = add_team("Night Owls", "OWL");
  const std::string larks = add_team("Larks", "LRK");
  const std::string wrens = add_team("Wrens", "WRN");
  const std::string owls_v_larks = add_match(owls, larks, 3);
  const std::string larks_v_wrens = add_match(larks, wrens, 3);
  const std::string wrens_v_owls = add_match(wrens, owls, 3);
  // Without a recorded game, the checks for an empty history and a disabled undo button at the end
  // would prove nothing.
  tournament_.game_complete(0);  // a game of the owls' first match
  const FormWidgets& form = form_of(open_window());

  form.team_list_widget->setCurrentRow(row_of(form.team_list_widget, owls));
  EXPECT_FALSE(form.delete_team_button->isEnabled());
  // The disabled button would swallow a click, so the command is called directly to show that it
  // looks at the box itself.
  window_->delete_team();  // the command itself, box unticked
  EXPECT_TRUE(tournament_.teams.contains(owls));

  form.delete_team_confirm_checkbox->click();
  EXPECT_TRUE(form.delete_team_button->isEnabled());
  form.delete_team_confirm_checkbox->click();
  EXPECT_FALSE(form.delete_team_button->isEnabled());
  // The third click leaves the box ticked, which the deletion needs.
  form.delete_team_confirm_checkbox->click();
  form.delete_team_button->click();

  EXPECT_FALSE(tournament_.teams.contains(owls));
  EXPECT_EQ(tournament_.schedule, std::vector<std::string>{larks_v_wrens});
  EXPECT_FALSE(tournament_.matches.contains(owls_v_larks));
  EXPECT_FALSE(tournament_.matches.contains(wrens_v_owls));
  EXPECT_TRUE(tournament_.game_history.empty());
  // The box unticks itself, so deleting another team needs a new confirmation.
  EXPECT_FALSE(form.delete_team_confirm_checkbox->isChecked());
  EXPECT_FALSE(form.delete_team_button->isEnabled());
  EXPECT_EQ(row_texts(form.team_list_widget), (QStringList{"LRK: Larks", "WRN: Wrens", "TBD: TBD"}));
  EXPECT_EQ(row_texts(form.match_list_widget), QStringList{"Larks vs Wrens, BO3"});
  // The first match is gone, so the win buttons move on to the remaining one, where the larks are
  // the first team.
  EXPECT_EQ(form.team1_win_button->text(), "Larks Win");
  EXPECT_TRUE(form.team1_win_button->isEnabled());
  EXPECT_FALSE(form.undo_button->isEnabled());
}

// The standings list follows the teams from the first one on, before any game.
TEST_F(TeamEditing, StandingsShowEveryTeamAsSoonAsItIsAdded) {
  const FormWidgets& form = form_of(open_window());
  // The placeholder has a row in the team list but none here, nor in the rows expected below.
  EXPECT_EQ(form.standings_list_widget->count(), 0);
  for (const char* name : {"Night Owls", "Larks"}) {
    form.add_team_name_field->setText(name);
    // The name is made a std::string because == on two char pointers would compare addresses, not
    // text. The team added second gets the points, so the order expected below can only come from
    // the points.
    form.add_team_points_field->setText(std::string(name) == "Larks" ? "2" : "");
    form.add_team_button->click();
  }
  EXPECT_EQ(row_texts(form.standings_list_widget), (QStringList{"Larks: 2", "Night Owls: 0"}));

  // Indexes 0 and 1 are the two real teams, as the placeholder comes last.
  form.add_match_team1_dropdown->setCurrentIndex(0);
  form.add_match_team2_dropdown->setCurrentIndex(1);
  form.add_match_button->click();
  ASSERT_EQ(tournament_.schedule.size(), 1u);
  // A match that has not been played changes neither points nor order.
  EXPECT_EQ(row_texts(form.standings_list_widget), (QStringList{"Larks: 2", "Night Owls: 0"}));
}
