/*
 * Works the picks and teams panels as a user would, by filling fields and clicking buttons, and
 * then checks the tournament behind them. The first test goes from importing a pool through
 * setting the next pick to running a veto, and each stage needs the state left by the one before.
 * The second turns a roster into text and back. Refused input has to show its reason and leave the
 * tournament as it was.
 */
#include "window_fixture.h"

#include "app/commands/tournament_service.h"
#include "engine/tournament.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <fstream>

namespace {

using PicksTab = WindowTest;

TEST_F(PicksTab, PoolImportedAndAppliedThenPickAndVetoRunFromTheWindow) {
  add_match(add_team("Alpha", "ALP"), add_team("Bravo", "BRV"), 3);
  Ui& window = open_window();
  const std::string list = folder() + "/maps.txt";
  // The list mixes both kinds of line ending, a blank line and a second "Dust", and the import
  // reduces it to three names. The unnamed stream closes at the end of this statement, so the file
  // is complete before the button reads it.
  std::ofstream(list) << "Dust\r\nNuke\n\nMirage\nDust\n";
  dialogs_.file_answers.push_back(QString::fromStdString(list));
  in_window<QPushButton>(window, "import_pick_list_button")->click();
  EXPECT_EQ(in_window<QPlainTextEdit>(window, "pick_pool_field")->toPlainText(), "Dust\nNuke\nMirage");
  // A pool line may carry a picture path after "|"; the lines without one end up with an empty
  // path.
  in_window<QPlainTextEdit>(window, "pick_pool_field")->setPlainText("Dust | /maps/dust.png\nNuke\nMirage");
  in_window<QLineEdit>(window, "pick_called_field")->setText("Map");
  in_window<QLineEdit>(window, "default_veto_field")->setText("ban, pick, decider");
  in_window<QPushButton>(window, "apply_picks_button")->click();
  EXPECT_EQ(tournament_.pick_pool, (PickPool{"Map", {{"Dust", "/maps/dust.png"}, {"Nuke", ""}, {"Mirage", ""}}}));
  EXPECT_EQ(tournament_.default_veto, "ban, pick, decider");

  auto* pick = in_window<QComboBox>(window, "pick_field");
  pick->setEditText("Nuke");
  in_window<QPushButton>(window, "set_pick_button")->click();
  EXPECT_EQ(in_window<QLabel>(window, "next_pick_label")->text(), "Map of the next game: Nuke");

  // The swap puts the second team on blue: the blue button's step is Bravo's.
  service_->swap_sides();
  auto* choice = in_window<QComboBox>(window, "veto_choice");
  choice->setEditText("Dust");
  in_window<QPushButton>(window, "veto_blue_button")->click();
  // The step stores the team's index in the match, not its side: after the swap blue is Bravo,
  // which is index 1.
  EXPECT_EQ(tournament_.get_current_match().veto_steps, (std::vector<VetoStep>{{1, "Dust"}}));
  EXPECT_EQ(in_window<QLabel>(window, "veto_label")->text(), "Veto: BRV bans Dust, pick, decider");
  EXPECT_EQ(item_texts(choice), (QStringList{"Nuke", "Mirage"}));
  // One step of "ban, pick, decider" is done, so a pick is due and the decider has to wait.
  EXPECT_FALSE(in_window<QPushButton>(window, "veto_decider_button")->isEnabled());

  // "Dust" has left the list of choices but can still be typed, so the veto has to refuse it
  // itself.
  choice->setEditText("Dust");
  in_window<QPushButton>(window, "veto_red_button")->click();
  EXPECT_EQ(in_window<QLabel>(window, "picks_status_label")->text(),
            "Refused: \"Dust\" is already banned or picked in this veto.");
  in_window<QPushButton>(window, "veto_undo_button")->click();
  EXPECT_TRUE(tournament_.get_current_match().veto_steps.empty());

  // One unknown word refuses the whole veto, and the earlier default stays.
  in_window<QLineEdit>(window, "default_veto_field")->setText("ban, strike");
  in_window<QPushButton>(window, "apply_picks_button")->click();
  EXPECT_EQ(in_window<QLabel>(window, "picks_status_label")->text(),
            "Refused: \"strike\" is no veto step: a veto is a list of ban, pick and decider, separated by commas.");
  EXPECT_EQ(tournament_.default_veto, "ban, pick, decider");
}

TEST_F(PicksTab, TheTeamsTabEditsARosterAndAnEditKeepsIt) {
  const std::string alpha = add_team("Alpha", "ALP");
  Ui& window = open_window();
  const FormWidgets form = FormWidgets::find_in(&window);
  form.team_list_widget->setCurrentRow(0);
  auto* players = in_window<QPlainTextEdit>(window, "edit_team_players_field");
  // The parts of a line are name, pronouns and picture. Blanks around them are trimmed, the empty
  // line is dropped, and Cy's empty middle part keeps the path in third place.
  players->setPlainText("Ana | she/her\n\n  Bo  \nCy | | /pics/cy.png");
  form.edit_team_button->click();
  EXPECT_EQ(tournament_.get_team(alpha).players,
            (std::vector<Player>{{"Ana", "she/her", ""}, {"Bo", "", ""}, {"Cy", "", "/pics/cy.png"}}));
  // Selecting the row anew makes the form load the roster from the team, so the text below is
  // rebuilt and not what was typed.
  form.team_list_widget->clearSelection();
  form.team_list_widget->setCurrentRow(0);
  EXPECT_EQ(players->toPlainText(), "Ana | she/her\nBo\nCy |  | /pics/cy.png");
  form.edit_team_name_field->setText("Alpha Wolves");
  form.edit_team_button->click();
  EXPECT_EQ(tournament_.get_team(alpha).players.size(), 3u);
}

}  // namespace
