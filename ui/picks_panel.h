#pragma once

#include <QObject>

#include <functional>

#include "ui/panel_context.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The picks tab, built in code into the window's tabs: the next game's pick
// and the veto of the match in play, one step at a time, that match's own veto
// format; below, the pick pool (what a pick is called, one name a line with an
// optional picture: "name | picture"), its import from a plain text list, and
// the tournament's default veto format. Every change is a service command; a
// refused pick or step is said in the tab's status line.
class PicksPanel : public QObject {
 public:
  explicit PicksPanel(PanelContext context);

  void show(StaleViews stale);

  // ---- commands, all guarded ----
  void set_pick();
  void clear_pick();
  void veto_step(int screen_side);  // 0 blue, 1 red, -1 the decider
  void undo_veto_step();
  void set_match_veto();
  void import_pick_list();
  void apply_pick_settings();

 private:
  void show_match_picks();
  void show_pick_settings();
  // Runs `command`; a PickRefused is said in the status line, anything else
  // goes to the error dialog.
  void run(const std::function<void()>& command, const QString& done);

  PanelContext context_;
  QLabel* next_pick_label_;
  QComboBox* pick_field_;
  QLabel* veto_label_;
  QComboBox* veto_choice_;
  QPushButton* veto_blue_button_;
  QPushButton* veto_red_button_;
  QPushButton* veto_decider_button_;
  QPushButton* veto_undo_button_;
  QLineEdit* match_veto_field_;
  QLineEdit* called_field_;
  QPlainTextEdit* pool_field_;
  QLineEdit* default_veto_field_;
  QLabel* status_label_;
};
