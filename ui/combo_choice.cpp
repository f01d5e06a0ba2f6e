/*
 * Looks the text up first, because passing on a missing item's index of -1 would clear the
 * selection.
 */
#include "ui/combo_choice.h"

#include <QComboBox>

void select_by_text(QComboBox* combo_box, const QString& text) {
  const int index = combo_box->findText(text);
  if (index >= 0) combo_box->setCurrentIndex(index);
}
