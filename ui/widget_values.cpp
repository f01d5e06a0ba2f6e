/*
 * Keeps a picture's path on its label and an id on its list row, using Qt's own property and item
 * data storage.
 */
#include "ui/widget_values.h"

#include <QLabel>
#include <QListWidgetItem>
#include <QVariant>

#include <algorithm>

namespace {
constexpr char kFilenameProperty[] = "filename";
constexpr int kIdRole = Qt::UserRole;
}  // namespace

std::optional<QString> filename_marker(const QLabel* label) {
  const QVariant value = label->property(kFilenameProperty);
  // A label never marked, or marked with none, yields an invalid variant; an empty path is still a
  // value.
  if (!value.isValid()) return std::nullopt;
  return value.toString();
}

void set_filename_marker(QLabel* label, const std::optional<QString>& path) {
  label->setProperty(kFilenameProperty, path ? QVariant(*path) : QVariant());
}

std::string row_id(const QListWidgetItem* row) { return row->data(kIdRole).toString().toStdString(); }

void set_row_id(QListWidgetItem* row, const std::string& id) {
  row->setData(kIdRole, QString::fromStdString(id));
}

QString base_name(const QString& path) {
  // With both separators the later one counts: "C:\pics/a.png" has them at 2 and 7, giving
  // "a.png". Without one, -1 + 1 keeps the whole path.
  const int separator = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  return path.mid(separator + 1);
}
