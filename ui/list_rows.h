#pragma once

#include <string>

#include "base/logger.h"

class QCheckBox;
class QListWidget;
class QPushButton;
class QStringList;

// The delete button follows its confirmation check box ("logged").
void follow_confirmation(const Logger& log, const std::string& command_name, QCheckBox* confirmation,
                         QPushButton* delete_button);

// The shared tail of both delete flows: unticks the confirmation, turns the
// delete button off and takes `row` out of `list`.
void take_confirmed_row(QListWidget* list, int row, QCheckBox* confirmation, QPushButton* delete_button);

// Gives `list` one row that cannot be selected per text, in order. The rows it
// already has are kept and only a changed text is set, so a change that leaves a
// row as it was neither rebuilds nor repaints it.
void show_plain_rows(QListWidget* list, const QStringList& texts);
