/*
 * Puts messages, questions and choices to the user, either in Qt's modal dialogs or, without a
 * screen, as text on standard error with a fixed answer. The Qt versions block until the user has
 * answered, while the window's events go on being handled. HeadlessDialogs replaces the messages,
 * the question and the list choice, and inherits the rest from QtDialogs.
 */
#include "ui/dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

#include <iostream>

void QtDialogs::critical(const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok);
  box.exec();
}

void QtDialogs::warning(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox::warning(parent, title, text);
}

QString QtDialogs::open_file_name(QWidget* parent, const QString& caption, const QString& filter,
                                  const QString& folder) {
  // Qt takes the folder before the filter, the other way round from this method. Both are strings,
  // so the compiler would not notice a swap.
  return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString QtDialogs::save_file_name(QWidget* parent, const QString& caption, const QString& filter) {
  // An empty start path leaves the choice of folder to Qt.
  return save_file_name_at(parent, caption, QString(), filter);
}

QString QtDialogs::save_file_name_at(QWidget* parent, const QString& caption, const QString& start_path,
                                     const QString& filter) {
  return QFileDialog::getSaveFileName(parent, caption, start_path, filter);
}

std::optional<QString> QtDialogs::text(QWidget* parent, const QString& title, const QString& label) {
  bool accepted = false;
  const QString entered = QInputDialog::getText(parent, title, label, QLineEdit::Normal, QString(), &accepted);
  // The flag tells a cancelled dialog from OK on an empty line: the first gives nullopt, the
  // second an empty string.
  if (!accepted) return std::nullopt;
  return entered;
}

bool QtDialogs::open_url(const QUrl& url) { return QDesktopServices::openUrl(url); }

bool QtDialogs::question(QWidget* parent, const QString& title, const QString& text) {
  // Closing the box with Escape counts as No.
  return QMessageBox::question(parent, title, text) == QMessageBox::Yes;
}

void HeadlessDialogs::critical(const QString& title, const QString& text) {
  std::cerr << title.toStdString() << "\n" << text.toStdString() << "\n";
}

void HeadlessDialogs::warning(QWidget*, const QString& title, const QString& text) {
  std::cerr << title.toStdString() << "\n" << text.toStdString() << "\n";
}

bool HeadlessDialogs::question(QWidget*, const QString& title, const QString& text) {
  std::cerr << title.toStdString() << "\n" << text.toStdString() << "\n(answered no: no screen)\n";
  // No is the answer on which a caller such as DevicePanel::revoke() changes nothing.
  return false;
}

std::optional<int> QtDialogs::item(QWidget* parent, const QString& title, const QString& label,
                                   const QStringList& items) {
  bool accepted = false;
  // Starts on the first item and allows no typing, so an accepted text is one of the list's.
  const QString picked = QInputDialog::getItem(parent, title, label, items, 0, false, &accepted);
  if (!accepted) return std::nullopt;
  // Qt returns the text and not its position. The entries must differ: with A, B, A, picking the
  // last one would give 0.
  const int index = items.indexOf(picked);
  if (index < 0) return std::nullopt;
  return index;
}

std::optional<int> HeadlessDialogs::item(QWidget*, const QString& title, const QString& label,
                                         const QStringList& items) {
  std::cerr << title.toStdString() << "\n" << label.toStdString() << "\n";
  for (const QString& entry : items) std::cerr << "- " << entry.toStdString() << "\n";
  std::cerr << "(cancelled: no screen)\n";
  return std::nullopt;
}
