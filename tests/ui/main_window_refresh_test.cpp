/*
 * Checks that the window shows what the tournament store holds, and that the button states
 * published for the web controller agree with the widgets. Most tests fill the store first and
 * then open the window, so its first refresh does the work; others change the store or play games
 * afterwards and look again. expect_published() is the shared check that compares the four buttons
 * with the atomics in the control state. The web controller tests cover the link label and the
 * choice of the host it shows.
 */
#include "window_fixture.h"

#include "base/logger.h"
#include "ui/web_controller_address.h"
#include "ui/widget_values.h"

#include <QApplication>
#include <QComboBox>
#include <QHostAddress>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include <filesystem>

namespace {

using Refresh = WindowTest;

// Both functions below fill this by position, and all four fields are bool, so a changed order
// compiles without complaint. Keep the fields and both initialisers in the same order.
struct PublishedStates {
  bool team1, team2, swap, undo;
};

PublishedStates widget_states(const FormWidgets& form) {
  return {form.team1_win_button->isEnabled(), form.team2_win_button->isEnabled(), form.swap_button->isEnabled(),
          form.undo_button->isEnabled()};
}

PublishedStates published_states(const ControlState& state) {
  return {state.team1_win_enabled.load(), state.team2_win_enabled.load(), state.swap_enabled.load(),
          state.undo_enabled.load()};
}

// Compares the two sides with each other and not with a fixed value, so it also passes when both
// are wrong in the same way. Callers add direct checks of single states for that reason. The step
// text tells which call failed.
void expect_published(const FormWidgets& form, const ControlState& state, const char* step) {
  const PublishedStates widgets = widget_states(form);
  const PublishedStates published = published_states(state);
  EXPECT_EQ(published.team1, widgets.team1) << step;
  EXPECT_EQ(published.team2, widgets.team2) << step;
  EXPECT_EQ(published.swap, widgets.swap) << step;
  EXPECT_EQ(published.undo, widgets.undo) << step;
}

}  // namespace

TEST_F(Refresh, EmptyTournamentShowsOnlyThePlaceholderAndNothingToPlay) {
  const FormWidgets& form = form_of(open_window());

  ASSERT_EQ(form.team_list_widget->count(), 1);
  const QListWidgetItem* placeholder = form.team_list_widget->item(0);
  EXPECT_EQ(placeholder->text(), "TBD: TBD");
  EXPECT_EQ(row_id(placeholder), "666");
  EXPECT_TRUE(placeholder->font().italic());
  // The placeholder row cannot be selected but stays enabled, so the two flags are checked
  // separately.
  EXPECT_FALSE(placeholder->flags() & Qt::ItemIsSelectable);
  EXPECT_TRUE(placeholder->flags() & Qt::ItemIsEnabled);
  for (const QComboBox* team_choice : {form.add_match_team1_dropdown, form.add_match_team2_dropdown,
                                       form.edit_match_team1_dropdown, form.edit_match_team2_dropdown}) {
    EXPECT_EQ(item_texts(team_choice), QStringList{"TBD"}) << team_choice->objectName().toStdString();
    // An index of -1 means that nothing is chosen, even though the box has an entry. The user has
    // to pick the placeholder deliberately.
    EXPECT_EQ(team_choice->currentIndex(), -1) << team_choice->objectName().toStdString();
  }
  for (const QPushButton* win : {form.team1_win_button, form.team2_win_button}) {
    EXPECT_FALSE(win->isEnabled());
    EXPECT_EQ(win->text(), "No Matches Configured");
  }
  EXPECT_FALSE(form.undo_button->isEnabled());
  EXPECT_FALSE(form.swap_button->isEnabled());
  EXPECT_EQ(form.up_next_match->text(), "nothing, go home");
  // The side and score labels keep what the form gives them.
  EXPECT_EQ(form.blue_label->text(), "Blue: —");
  EXPECT_EQ(form.red_label->text(), "Red: —");
  EXPECT_EQ(form.team1_score_label->text(), "0");
  EXPECT_EQ(form.best_of_count_label->text(), "–");
  EXPECT_EQ(form.match_list_widget->count(), 0);
  EXPECT_EQ(form.standings_list_widget->count(), 0);
  EXPECT_FALSE(form.team1_final_score_field->isEnabled());
  EXPECT_FALSE(form.match_move_up_button->isEnabled());
  for (const QLabel* picture : {form.add_team_icon_label, form.add_team_hero_label, form.edit_team_icon_label,
                                form.edit_team_hero_label, form.edit_tbd_team_icon_current_icon}) {
    // No picture has been chosen for any of these labels, so none carries a file name. nullopt is
    // the expected answer here, which differs from an empty name.
    EXPECT_EQ(filename_marker(picture), std::nullopt) << picture->objectName().toStdString();
  }
  EXPECT_EQ(form.edit_tbd_team_icon_current_icon->text(), "tbd-team-icon.png");
  expect_published(form, control_state_, "empty");
  EXPECT_FALSE(control_state_.team1_win_enabled.load());
  EXPECT_FALSE(control_state_.swapstate.load());
}

TEST_F(Refresh, TeamListAndTeamChoicesFollowTheStoreOrderWithThePlaceholderLast) {
  add_team("Zeta", "ZET");
  add_team("", "NON");           // tricode only
  add_team("Nameless", "");      // name only
  add_team("Alpha", "ALP");
  const FormWidgets& form = form_of(open_window());

  EXPECT_EQ(row_texts(form.team_list_widget),
            (QStringList{"ZET: Zeta", "NON", "Nameless", "ALP: Alpha", "TBD: TBD"}));
  // The boxes prefer the tricode and fall back to the name, so "Nameless" appears in full. The
  // list above joins both parts and drops the colon when one is missing.
  const QStringList tricodes{"ZET", "NON", "Nameless", "ALP", "TBD"};
  for (const QComboBox* team_choice : {form.add_match_team1_dropdown, form.add_match_team2_dropdown,
                                       form.edit_match_team1_dropdown, form.edit_match_team2_dropdown}) {
    EXPECT_EQ(item_texts(team_choice), tricodes);
  }
  // A combo box index is a team list row: each row carries its team's id.
  EXPECT_EQ(row_id(form.team_list_widget->item(3)), "t4");
  EXPECT_TRUE(form.team_list_widget->item(0)->flags() & Qt::ItemIsSelectable);
  EXPECT_FALSE(form.team_list_widget->item(0)->font().italic());
}

TEST_F(Refresh, CurrentMatchFillsButtonsLabelsScheduleAndStandings) {
  const std::string alpha = add_team("Alpha", "ALP");
  const std::string bravo = add_team("Bravo", "BRA");
  const std::string charlie = add_team("Charlie", "CHA");
  const std::string delta = add_team("", "DEL");
  const std::string first = add_match(alpha, bravo, 3);
  add_match(charlie, delta, 1);
  // Set after both matches exist and before the window opens. It preselects the best-of choices
  // but leaves the matches as they are: the second one is still listed as BO1.
  tournament_.default_best_of = 3;
  const FormWidgets& form = form_of(open_window());

  EXPECT_EQ(form.team1_win_button->text(), "Alpha Win");
  EXPECT_EQ(form.team2_win_button->text(), "Bravo Win");
  EXPECT_TRUE(form.team1_win_button->isEnabled());
  EXPECT_TRUE(form.swap_button->isEnabled());
  EXPECT_FALSE(form.undo_button->isEnabled());
  EXPECT_EQ(form.blue_label->text(), "Blue: Alpha");
  EXPECT_EQ(form.red_label->text(), "Red: Bravo");
  EXPECT_EQ(form.best_of_count_label->text(), "3");
  EXPECT_EQ(form.team1_score_label->text(), "0");
  // The up-next label uses tricodes while the lists below use names. Delta has no name, so "DEL"
  // appears in both.
  EXPECT_EQ(form.up_next_match->text(), "CHA vs DEL");
  EXPECT_EQ(row_texts(form.match_list_widget), (QStringList{"Alpha vs Bravo, BO3", "Charlie vs DEL, BO1"}));
  EXPECT_EQ(row_id(form.match_list_widget->item(0)), first);
  EXPECT_EQ(row_texts(form.schedule_list_widget),
            (QStringList{"Alpha vs Bravo, 0-0, BO3", "Charlie vs DEL, 0-0, BO1"}));
  // Bold marks the match on air, so only the first of the two rows has it.
  EXPECT_TRUE(form.schedule_list_widget->item(0)->font().bold());
  EXPECT_FALSE(form.schedule_list_widget->item(1)->font().bold());
  EXPECT_FALSE(form.schedule_list_widget->item(1)->flags() & Qt::ItemIsSelectable);
  // Each team has a row before any game is played, in store order, and the placeholder has none.
  EXPECT_EQ(row_texts(form.standings_list_widget),
            (QStringList{"Alpha: 0", "Bravo: 0", "Charlie: 0", "DEL: 0"}));
  EXPECT_FALSE(form.standings_list_widget->item(0)->flags() & Qt::ItemIsSelectable);
  // The default best-of is selected in both best-of choices.
  EXPECT_EQ(form.add_match_bestof_dropdown->currentText(), "3");
  EXPECT_EQ(form.edit_match_bestof_dropdown->currentText(), "3");
  EXPECT_EQ(form.default_best_of_combobox->currentText(), "3");
  expect_published(form, control_state_, "current match");
}

// In a schedule longer than its list the match on air stays in view, with the
// one after it, as wins, undos and a reorder move it.
TEST_F(Refresh, TheScheduleKeepsTheCurrentMatchInView) {
  const std::string owls = add_team("Night Owls", "OWL");
  const std::string larks = add_team("Larks", "LRK");
  for (int match = 0; match < 40; ++match) add_match(owls, larks, 1);
  // Each match is a best of one, so one win ends it. Thirty wins put the current match at row 30,
  // with rows 0 to 29 played, before the window exists.
  for (int played = 0; played < 30; ++played) tournament_.game_complete(1);
  Ui& window = open_window();
  window.resize(1280, 800);
  QApplication::processEvents();
  const QListWidget* schedule = form_of(window).schedule_list_widget;
  // The whole row must lie inside the viewport; a row cut off at the top or bottom edge counts as
  // out of view.
  const auto in_view = [schedule](long long row) {
    const QRect shown = schedule->visualItemRect(schedule->item(static_cast<int>(row)));
    return shown.top() >= 0 && shown.bottom() < schedule->viewport()->height();
  };
  // If the first and last rows both fitted, every later check would pass without any scrolling, so
  // the test stops here in that case.
  ASSERT_FALSE(in_view(0) && in_view(39)) << "the list must be too short for the schedule";
  const auto expect_current_in_view = [&](const char* after) {
    QApplication::processEvents();
    const long long current = tournament_.current_match;
    EXPECT_TRUE(in_view(current)) << after << ": row " << current;
    // The last row, 39, has no successor, so the second check is skipped there.
    if (current + 1 < 40) EXPECT_TRUE(in_view(current + 1)) << after << ": the row after " << current;
  };
  expect_current_in_view("start");
  // Six wins move the current row from 30 to 36, and the eight undos after them move it back to
  // 28, so the list has to follow in both directions.
  for (int win = 0; win < 6; ++win) window.on_team1win_click();
  expect_current_in_view("wins");
  for (int undo = 0; undo < 8; ++undo) window.undo_last_game();
  expect_current_in_view("undos");
  window.on_team1win_click();
  // With the win before it, this makes ten wins from row 28, which leads to row 38. The row after
  // it is 39, so the end of the list is checked too.
  for (int win = 0; win < 9; ++win) window.on_team2win_click();
  expect_current_in_view("the last match");
}

TEST_F(Refresh, ATeamWithOnlyATricodeIsNamedByItsNameFieldOnTheButtonsAndSideLabels) {
  const std::string coded = add_team("", "COD");
  const std::string named = add_team("Named", "NAM");
  add_match(coded, named);
  const FormWidgets& form = form_of(open_window());

  // The button and side labels take the name field as it is, so an empty name leaves just the
  // fixed text. The lists and boxes fall back to the tricode instead.
  EXPECT_EQ(form.team1_win_button->text(), " Win");
  EXPECT_EQ(form.blue_label->text(), "Blue: ");
  EXPECT_EQ(form.red_label->text(), "Red: Named");
  EXPECT_EQ(form.team_list_widget->item(0)->text(), "COD");
  EXPECT_EQ(form.add_match_team1_dropdown->itemText(0), "COD");
  EXPECT_EQ(form.schedule_list_widget->item(0)->text(), "COD vs Named, 0-0, BO1");
}

// The parameter says which side holds the placeholder: 0 for the first team, 1 for the second. The
// expectations are the same for both.
class PlaceholderSide : public WindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(PlaceholderSide, StopsTheWinButtonsButNotTheSwap) {
  const std::string real = add_team("Real", "REA");
  const bool placeholder_first = GetParam() == 0;
  add_match(placeholder_first ? PLACEHOLDER_ID : real, placeholder_first ? real : PLACEHOLDER_ID);
  const FormWidgets& form = form_of(open_window());

  EXPECT_FALSE(form.team1_win_button->isEnabled());
  EXPECT_FALSE(form.team2_win_button->isEnabled());
  EXPECT_EQ(shown_text(form.team1_win_button), "Can't progress with TBD team");
  EXPECT_EQ(form.team2_win_button->text(), "Please select a real team");
  EXPECT_TRUE(form.swap_button->isEnabled());
  EXPECT_EQ(form.up_next_match->text(), "nothing, go home");
  expect_published(form, control_state_, "placeholder");
  EXPECT_TRUE(control_state_.swap_enabled.load());
}

// Gives the two cases readable names in the test output in place of their index.
INSTANTIATE_TEST_SUITE_P(Refresh, PlaceholderSide, ::testing::Values(0, 1), [](const auto& info) {
  return std::string(info.param == 0 ? "placeholder_first" : "placeholder_second");
});

TEST_F(Refresh, ForceRefreshUiShowsChangesMadeInTheStore) {
  Ui& window = open_window();
  const std::string alpha = add_team("Alpha", "ALP");
  const std::string bravo = add_team("Bravo", "BRA");
  add_match(alpha, bravo, 5);
  // Writing to the store directly does not touch the window, so the list is still empty. This
  // shows that the click below is what brings the changes in.
  ASSERT_EQ(form_of(window).match_list_widget->count(), 0);

  form_of(window).refresh_ui_button->click();

  EXPECT_EQ(form_of(window).match_list_widget->count(), 1);
  // Two teams plus the placeholder row.
  EXPECT_EQ(form_of(window).team_list_widget->count(), 3);
  EXPECT_EQ(form_of(window).team1_win_button->text(), "Alpha Win");
  EXPECT_TRUE(form_of(window).team1_win_button->isEnabled());
  EXPECT_EQ(form_of(window).best_of_count_label->text(), "5");
  expect_published(form_of(window), control_state_, "after refresh");
}

// The link follows where the server really listens (ZENTREL_WEB_HOST and
// ZENTREL_WEB_PORT move it), with a LAN address of this machine when it listens
// on every interface.
TEST_F(Refresh, WebControllerLabelLinksWhereTheServerListens) {
  Ui& window = open_window();
  const QLabel* label = form_of(window).web_controller_label;
  const std::string address = Ui::get_ip();
  EXPECT_EQ(QHostAddress(QString::fromStdString(address)).protocol(), QAbstractSocket::IPv4Protocol) << address;

  window.show_web_controller_link("0.0.0.0", 18123);
  // The addresses depend on the machine running the test, so the expected host is worked out with
  // the same function. Its rules are checked with fixed addresses in the WebControllerHost test.
  const std::string shown_host = web_controller_host("0.0.0.0", address, lan_ipv4_addresses());
  const QString shown = QString::fromStdString("http://" + shown_host + ":18123");
  EXPECT_EQ(label->text(), "<a href=\"" + shown + "/\">" + shown + "</a>");
  // A machine without a LAN address can only offer loopback, so this check applies only when there
  // is one.
  if (!lan_ipv4_addresses().empty()) {
    EXPECT_FALSE(QHostAddress(QString::fromStdString(shown_host)).isLoopback()) << shown_host;
  }
  EXPECT_EQ(label->textFormat(), Qt::RichText);
  EXPECT_EQ(label->textInteractionFlags(), Qt::TextBrowserInteraction);
  EXPECT_TRUE(label->openExternalLinks());

  window.show_web_controller_link("127.0.0.1", 8001);
  EXPECT_EQ(label->text(), "<a href=\"http://127.0.0.1:8001/\">http://127.0.0.1:8001</a>");

  window.show_web_controller_unavailable();
  EXPECT_EQ(label->text(), "not running");
  // The format must go back to plain text, because the link before it had switched the label to
  // rich text.
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

TEST(WebControllerHost, PrefersAnAddressTheLocalNetworkCanReach) {
  // listen_host is where the server listens, routed is the address found for this machine, and lan
  // lists the addresses of its interfaces.
  struct Case {
    const char* name;
    std::string listen_host;
    std::string routed;
    std::vector<std::string> lan;
    std::string shown;
  };
  const Case cases[] = {
      {"every interface, routed to the LAN", "0.0.0.0", "192.168.1.20", {"10.0.0.5"}, "192.168.1.20"},
      {"no route: another interface", "0.0.0.0", "127.0.0.1", {"10.0.0.5", "172.17.0.1"}, "10.0.0.5"},
      {"no route, no network", "0.0.0.0", "127.0.0.1", {}, "127.0.0.1"},
      {"empty host means every interface", "", "192.168.1.20", {}, "192.168.1.20"},
      {"one address: that one", "192.168.1.30", "192.168.1.20", {"192.168.1.30"}, "192.168.1.30"},
      {"loopback only: loopback", "127.0.0.1", "192.168.1.20", {"192.168.1.20"}, "127.0.0.1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(web_controller_host(c.listen_host, c.routed, c.lan), c.shown) << c.name;
  }
}

TEST_F(Refresh, ControlStateFollowsTheFourButtonsAndTheSwapThroughAMatch) {
  const std::string alpha = add_team("Alpha", "ALP");
  const std::string bravo = add_team("Bravo", "BRA");
  add_match(alpha, bravo, 3);
  Ui& window = open_window();
  expect_published(form_of(window), control_state_, "start");
  EXPECT_TRUE(control_state_.team1_win_enabled.load());
  EXPECT_FALSE(control_state_.undo_enabled.load());

  // A best of three needs two wins, so at 1-0 the match is still open and the only change checked
  // directly is that undo becomes available.
  window.on_team1win_click();
  expect_published(form_of(window), control_state_, "after a game");
  EXPECT_TRUE(control_state_.undo_enabled.load());

  // Swapped in the middle of the match, so that the end of the match has a swap to clear. The
  // second win below still counts for Alpha and makes it 2-0.
  window.swap_red_blue();
  EXPECT_TRUE(control_state_.swapstate.load());
  EXPECT_EQ(control_state_.swapstate.load(), window.swapstate());

  window.on_team1win_click();  // decides the only match
  expect_published(form_of(window), control_state_, "after the last match");
  EXPECT_FALSE(control_state_.team1_win_enabled.load());
  EXPECT_FALSE(control_state_.swap_enabled.load());
  // The swap made during the match does not outlast it: the published state is false again once
  // the match is decided.
  EXPECT_FALSE(control_state_.swapstate.load());

  // The pipeline is the one writer: a button changed in the window alone
  // changes nothing the web controller reads.
  form_of(window).undo_button->setEnabled(false);
  EXPECT_TRUE(control_state_.undo_enabled.load());
  form_of(window).team2_win_button->setEnabled(true);
  EXPECT_FALSE(control_state_.team2_win_enabled.load());
}
