#include "ui/list_rows.h"

#include "ui/command_guard.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>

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

void show_plain_rows(QListWidget* list, const QStringList& texts) {
  while (list->count() > texts.size()) delete list->takeItem(list->count() - 1);
  for (int position = 0; position < texts.size(); ++position) {
    // Setting the text a row already shows changes nothing in the list's model.
    if (QListWidgetItem* row = list->item(position)) {
      row->setText(texts[position]);
      continue;
    }
    auto* row = new QListWidgetItem(texts[position]);
    row->setFlags(row->flags() & ~Qt::ItemIsSelectable);
    list->addItem(row);
  }
}
