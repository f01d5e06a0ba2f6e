/*
 * Fills a FormWidgets from a loaded form and stops at the first widget that does not fit. find_in
 * calls require once per field, through a macro that turns the field's name into the object name
 * to look for. The field's pointer type decides which widget class is accepted, so changing a type
 * in the header changes the check as well. A caller gets either a complete set or an exception.
 */
#include "ui/form_widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>

#include <stdexcept>
#include <string>

namespace {

// Widget is deduced from the field's pointer type. findChild searches all levels below root but
// not root itself, and accepts subclasses of Widget.
template <typename Widget>
void require(QObject* root, Widget*& field, const char* name) {
  field = root->findChild<Widget*>(QString::fromLatin1(name));
  if (field) return;
  // A second search by name alone tells a wrong kind from a missing widget. If blue_label were a
  // QLineEdit in the form, the message would say it is there as a QLineEdit but must be a QLabel.
  const QObject* other = root->findChild<QObject*>(QString::fromLatin1(name));
  const std::string expected = Widget::staticMetaObject.className();
  if (other) {
    throw std::runtime_error(std::string("The window's form has '") + name + "' as a " +
                             other->metaObject()->className() + ", but it must be a " + expected + ".");
  }
  throw std::runtime_error(std::string("The window's form lacks the ") + expected + " '" + name + "'.");
}

}  // namespace

// The field name is the object name, so the two can never drift apart.
#define ZENTREL_REQUIRE(field) require(root, widgets.field, #field)

// The macro uses the names root and widgets directly, so both must keep these names here. The set
// is local, so a throw halfway hands out no partly filled one.
FormWidgets FormWidgets::find_in(QObject* root) {
  FormWidgets widgets;
  ZENTREL_REQUIRE(menuFile);
  ZENTREL_REQUIRE(actionNew);
  ZENTREL_REQUIRE(actionOpen);
  ZENTREL_REQUIRE(actionRecover);
  ZENTREL_REQUIRE(actionSave);
  ZENTREL_REQUIRE(actionSaveAs);
  ZENTREL_REQUIRE(actionSaveAsState);
  ZENTREL_REQUIRE(actionSaveState);
  ZENTREL_REQUIRE(actionExportObsSceneCollection);
  ZENTREL_REQUIRE(actionSetUpObs);
  ZENTREL_REQUIRE(actionExit);
  ZENTREL_REQUIRE(actionHelp);

  ZENTREL_REQUIRE(team1_win_button);
  ZENTREL_REQUIRE(team2_win_button);
  ZENTREL_REQUIRE(refresh_ui_button);
  ZENTREL_REQUIRE(refresh_stream_button);
  ZENTREL_REQUIRE(add_team_button);
  ZENTREL_REQUIRE(add_team_icon_button);
  ZENTREL_REQUIRE(add_team_hero_button);
  ZENTREL_REQUIRE(edit_team_button);
  ZENTREL_REQUIRE(edit_team_icon_button);
  ZENTREL_REQUIRE(edit_team_hero_button);
  ZENTREL_REQUIRE(delete_team_button);
  ZENTREL_REQUIRE(add_match_button);
  ZENTREL_REQUIRE(edit_match_button);
  ZENTREL_REQUIRE(delete_match_button);
  ZENTREL_REQUIRE(match_move_up_button);
  ZENTREL_REQUIRE(match_move_down_button);
  ZENTREL_REQUIRE(clear_matches_button);
  ZENTREL_REQUIRE(swap_button);
  ZENTREL_REQUIRE(undo_button);
  ZENTREL_REQUIRE(save_tournament_config_button);
  ZENTREL_REQUIRE(save_program_config_button);
  ZENTREL_REQUIRE(edit_tbd_team_icon_select_button);

  ZENTREL_REQUIRE(delete_team_confirm_checkbox);
  ZENTREL_REQUIRE(delete_match_confirm_checkbox);
  ZENTREL_REQUIRE(autolive_changes_checkbox);
  ZENTREL_REQUIRE(obs_enabled_checkbox);

  ZENTREL_REQUIRE(team_list_widget);
  ZENTREL_REQUIRE(match_list_widget);
  // FormLoader makes this list and the next as ChangingRowsList, which still passes the check
  // because it is a QListWidget.
  ZENTREL_REQUIRE(schedule_list_widget);
  ZENTREL_REQUIRE(standings_list_widget);

  ZENTREL_REQUIRE(add_match_team1_dropdown);
  ZENTREL_REQUIRE(add_match_team2_dropdown);
  ZENTREL_REQUIRE(add_match_bestof_dropdown);
  ZENTREL_REQUIRE(edit_match_team1_dropdown);
  ZENTREL_REQUIRE(edit_match_team2_dropdown);
  ZENTREL_REQUIRE(edit_match_bestof_dropdown);
  ZENTREL_REQUIRE(default_best_of_combobox);

  ZENTREL_REQUIRE(add_team_name_field);
  ZENTREL_REQUIRE(add_team_tricode_field);
  ZENTREL_REQUIRE(add_team_points_field);
  ZENTREL_REQUIRE(edit_team_name_field);
  ZENTREL_REQUIRE(edit_team_tricode_field);
  ZENTREL_REQUIRE(edit_team_points_field);
  ZENTREL_REQUIRE(obs_address_field);
  ZENTREL_REQUIRE(obs_password_field);

  ZENTREL_REQUIRE(team1_final_score_field);
  ZENTREL_REQUIRE(team2_final_score_field);
  ZENTREL_REQUIRE(points_on_win_spinbox);
  ZENTREL_REQUIRE(points_on_tie_spinbox);
  ZENTREL_REQUIRE(points_on_loss_spinbox);

  ZENTREL_REQUIRE(add_team_icon_label);
  ZENTREL_REQUIRE(add_team_hero_label);
  ZENTREL_REQUIRE(edit_team_icon_label);
  ZENTREL_REQUIRE(edit_team_hero_label);
  ZENTREL_REQUIRE(edit_tbd_team_icon_current_icon);
  ZENTREL_REQUIRE(blue_label);
  ZENTREL_REQUIRE(red_label);
  ZENTREL_REQUIRE(best_of_count_label);
  ZENTREL_REQUIRE(team1_score_label);
  ZENTREL_REQUIRE(team2_score_label);
  ZENTREL_REQUIRE(up_next_match);
  // A field added to the struct needs a line of its own here; without one it keeps its nullptr
  // default and no exception tells of it.
  ZENTREL_REQUIRE(web_controller_label);
  return widgets;
}

#undef ZENTREL_REQUIRE
