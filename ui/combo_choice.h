#pragma once

#include <QString>

class QComboBox;

// Selects the first item whose text is `text`; leaves the combo box as it is when
// no item has that text.
void select_by_text(QComboBox* combo_box, const QString& text);
