/*
 * Gathers typed pointers to the form's menu, actions and widgets, so that panels reach them as
 * plain fields instead of searching by name. find_in fills the struct once from the loaded form,
 * and the panels then connect to the fields or insert entries beside them. The pointers own
 * nothing: they hold as long as the form's objects live, and a copy of the struct refers to the
 * same widgets.
 */
#pragma once

// Pointers need only these declarations; a source file that calls a widget's methods includes its
// Qt header itself.
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QObject;
class QPushButton;
class QSpinBox;

// Every widget the window uses, found by object name in the loaded designer form.
// Held apart from the window's own members because some widgets share their name
// with the command they run (undo_button).
struct FormWidgets {
  // Finds every widget below `root`; throws std::runtime_error naming the first
  // widget that is missing or has another kind.
  static FormWidgets find_in(QObject* root);

  QMenu* menuFile = nullptr;  // the import panel adds one entry per provider
  // FileMenuPanel::connect_actions ties the actions below to its commands, except actionSetUpObs.
  QAction* actionNew = nullptr;
  QAction* actionOpen = nullptr;
  // Also marks a place in the menu: FollowPanel inserts its two entries right after it.
  QAction* actionRecover = nullptr;
  QAction* actionSave = nullptr;
  QAction* actionSaveAs = nullptr;
  QAction* actionSaveAsState = nullptr;
  QAction* actionSaveState = nullptr;
  QAction* actionExportObsSceneCollection = nullptr;
  QAction* actionSetUpObs = nullptr;
  QAction* actionExit = nullptr;
  QAction* actionHelp = nullptr;

  QPushButton* team1_win_button = nullptr;
  QPushButton* team2_win_button = nullptr;
  QPushButton* refresh_ui_button = nullptr;
  QPushButton* refresh_stream_button = nullptr;
  QPushButton* add_team_button = nullptr;
  QPushButton* add_team_icon_button = nullptr;
  QPushButton* add_team_hero_button = nullptr;
  QPushButton* edit_team_button = nullptr;
  QPushButton* edit_team_icon_button = nullptr;
  QPushButton* edit_team_hero_button = nullptr;
  QPushButton* delete_team_button = nullptr;
  QPushButton* add_match_button = nullptr;
  QPushButton* edit_match_button = nullptr;
  QPushButton* delete_match_button = nullptr;
  QPushButton* match_move_up_button = nullptr;
  QPushButton* match_move_down_button = nullptr;
  QPushButton* clear_matches_button = nullptr;
  QPushButton* swap_button = nullptr;
  QPushButton* undo_button = nullptr;
  QPushButton* save_tournament_config_button = nullptr;
  QPushButton* save_program_config_button = nullptr;
  QPushButton* edit_tbd_team_icon_select_button = nullptr;

  QCheckBox* delete_team_confirm_checkbox = nullptr;
  QCheckBox* delete_match_confirm_checkbox = nullptr;
  QCheckBox* autolive_changes_checkbox = nullptr;
  QCheckBox* obs_enabled_checkbox = nullptr;

  QListWidget* team_list_widget = nullptr;
  QListWidget* match_list_widget = nullptr;
  // FormLoader picks this list and the next by object name, so a new name has to be changed in the
  // form, here, in find_in and in the loader together. Otherwise the loader builds a plain
  // QListWidget, which find_in accepts without complaint.
  QListWidget* schedule_list_widget = nullptr;
  QListWidget* standings_list_widget = nullptr;

  QComboBox* add_match_team1_dropdown = nullptr;
  QComboBox* add_match_team2_dropdown = nullptr;
  QComboBox* add_match_bestof_dropdown = nullptr;
  QComboBox* edit_match_team1_dropdown = nullptr;
  QComboBox* edit_match_team2_dropdown = nullptr;
  QComboBox* edit_match_bestof_dropdown = nullptr;
  QComboBox* default_best_of_combobox = nullptr;

  QLineEdit* add_team_name_field = nullptr;
  QLineEdit* add_team_tricode_field = nullptr;
  // A line edit, so the points come as text and need converting, unlike the spin boxes below,
  // which give an int.
  QLineEdit* add_team_points_field = nullptr;
  QLineEdit* edit_team_name_field = nullptr;
  QLineEdit* edit_team_tricode_field = nullptr;
  QLineEdit* edit_team_points_field = nullptr;
  QLineEdit* obs_address_field = nullptr;
  QLineEdit* obs_password_field = nullptr;

  // A QSpinBox keeps its value within its own minimum and maximum, and those come from the form
  // unless code sets them.
  QSpinBox* team1_final_score_field = nullptr;
  QSpinBox* team2_final_score_field = nullptr;
  QSpinBox* points_on_win_spinbox = nullptr;
  QSpinBox* points_on_tie_spinbox = nullptr;
  QSpinBox* points_on_loss_spinbox = nullptr;

  QLabel* add_team_icon_label = nullptr;
  QLabel* add_team_hero_label = nullptr;
  QLabel* edit_team_icon_label = nullptr;
  QLabel* edit_team_hero_label = nullptr;
  QLabel* edit_tbd_team_icon_current_icon = nullptr;
  QLabel* blue_label = nullptr;
  QLabel* red_label = nullptr;
  QLabel* best_of_count_label = nullptr;
  QLabel* team1_score_label = nullptr;
  QLabel* team2_score_label = nullptr;
  QLabel* up_next_match = nullptr;
  QLabel* web_controller_label = nullptr;
};
