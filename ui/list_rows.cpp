/*
 * A delete button is enabled from its check box's state, and a confirmed delete resets both before
 * the list row is freed.
 */
#include "ui/list_rows.h"

#include "ui/command_guard.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

void follow_confirmation(const Logger& log, const std::string& command_name, QCheckBox* confirmation,
                         QPushButton* delete_button) {
  run_logged(log, command_name, [confirmation, delete_button] { delete_button->setEnabled(confirmation->isChecked()); });
}

void take_confirmed_row(QListWidget* list, int row, QCheckBox* confirmation, QPushButton* delete_button) {
  confirmation->setChecked(false);
  // setChecked() emits no clicked(), so the button is turned off here.
  delete_button->setEnabled(false);
  delete list->takeItem(row);
}
