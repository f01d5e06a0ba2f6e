#pragma once

#include <QObject>
#include <QTimer>

#include "app/commands/countdown_command.h"
#include "ui/panel_context.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimeEdit;

// The "Crew" tab: the casters (name, handle, pronouns), the break screen's title
// and message, and the countdown (set to minutes or to a time of day, started,
// paused, nudged by a minute, cleared). Each button is one service command; the
// tab shows what the tournament holds after every change, and counts a running
// countdown down by itself.
class CrewPanel : public QObject {
 public:
  // Adds its page to the window's tab widget.
  explicit CrewPanel(PanelContext context);

  void show(StaleViews stale);

 private:
  QPushButton* button(const char* name, const QString& text);
  void apply_casters();
  void apply_break_texts();
  void countdown(const CountdownCommand& command);
  void show_casters();
  void show_countdown();

  PanelContext context_;
  QTableWidget* casters_ = nullptr;
  QLineEdit* break_title_ = nullptr;
  QLineEdit* break_message_ = nullptr;
  QSpinBox* countdown_minutes_ = nullptr;
  QTimeEdit* countdown_until_ = nullptr;
  QLabel* countdown_text_ = nullptr;
  QTimer countdown_tick_;
  QWidget* page_ = nullptr;
};
