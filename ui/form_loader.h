#pragma once

#include <QUiLoader>

// Builds the window's form, the schedule and the standings lists as
// ChangingRowsList: the form names them QListWidget, which they still are.
class FormLoader : public QUiLoader {
 public:
  QWidget* createWidget(const QString& class_name, QWidget* parent = nullptr, const QString& name = QString()) override;
};
