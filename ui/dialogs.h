#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class QWidget;

// Every modal dialog the window opens goes through here, so tests can answer them
// without a display while the program shows the real Qt dialogs.
class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // A modal message box with the critical icon, a single OK button and no parent.
  virtual void critical(const QString& title, const QString& text) = 0;
  // A modal warning box over `parent`.
  virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
  // An existing file to open; empty when cancelled. The dialog starts in `folder`
  // (empty: its default folder).
  virtual QString open_file_name(QWidget* parent, const QString& caption, const QString& filter,
                                 const QString& folder) = 0;
  // A file name to save to; empty when cancelled.
  virtual QString save_file_name(QWidget* parent, const QString& caption, const QString& filter) = 0;
  // The same, with the dialog opened at `start_path`: a folder, or a file name it proposes.
  virtual QString save_file_name_at(QWidget* parent, const QString& caption, const QString& start_path,
                                    const QString& filter) = 0;
  // One line of text; nullopt when cancelled.
  virtual std::optional<QString> text(QWidget* parent, const QString& title, const QString& label) = 0;
  // Asks the desktop to open `url` (the system's browser); false when it refuses.
  virtual bool open_url(const QUrl& url) = 0;
  // A yes/no question over `parent`; true for yes.
  virtual bool question(QWidget* parent, const QString& title, const QString& text) = 0;
  // One of `items` (a list to pick from, not edited); its index, nullopt when cancelled.
  virtual std::optional<int> item(QWidget* parent, const QString& title, const QString& label,
                                  const QStringList& items) = 0;
};

// The real dialogs: QMessageBox, QFileDialog, QInputDialog and QDesktopServices.
class QtDialogs : public Dialogs {
 public:
  void critical(const QString& title, const QString& text) override;
  void warning(QWidget* parent, const QString& title, const QString& text) override;
  QString open_file_name(QWidget* parent, const QString& caption, const QString& filter,
                         const QString& folder) override;
  QString save_file_name(QWidget* parent, const QString& caption, const QString& filter) override;
  QString save_file_name_at(QWidget* parent, const QString& caption, const QString& start_path,
                            const QString& filter) override;
  std::optional<QString> text(QWidget* parent, const QString& title, const QString& label) override;
  bool open_url(const QUrl& url) override;
  bool question(QWidget* parent, const QString& title, const QString& text) override;
  std::optional<int> item(QWidget* parent, const QString& title, const QString& label,
                          const QStringList& items) override;
};

// For a run without a screen (the offscreen platform): nobody could close a
// modal box there, so messages go to standard error and the run goes on.
class HeadlessDialogs : public QtDialogs {
 public:
  void critical(const QString& title, const QString& text) override;
  void warning(QWidget* parent, const QString& title, const QString& text) override;
  // Nobody can answer: the question is printed and answered no.
  bool question(QWidget* parent, const QString& title, const QString& text) override;
  // Nobody can pick: the list is printed and the choice cancelled.
  std::optional<int> item(QWidget* parent, const QString& title, const QString& label,
                          const QStringList& items) override;
};
