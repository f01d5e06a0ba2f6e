/*
 * Swaps two of the form's list widgets, picked by class and object name, for a subclass; the rest
 * are left to Qt.
 */
#include "ui/form_loader.h"

#include "ui/changing_rows_list.h"

QWidget* FormLoader::createWidget(const QString& class_name, QWidget* parent, const QString& name) {
  if (class_name == QLatin1String("QListWidget") &&
      (name == QLatin1String("schedule_list_widget") || name == QLatin1String("standings_list_widget"))) {
    auto* list = new ChangingRowsList(parent);
    // FormWidgets::find_in looks the list up by this name.
    list->setObjectName(name);
    return list;
  }
  return QUiLoader::createWidget(class_name, parent, name);
}
