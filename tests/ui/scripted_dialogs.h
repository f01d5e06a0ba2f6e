#pragma once

#include "ui/dialogs.h"

#include <QString>
#include <QUrl>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

// Dialogs answered by the test: every dialog is recorded, file and text dialogs
// take their answers from queues (an empty queue answers "cancelled").
class ScriptedDialogs : public Dialogs {
 public:
  enum class Kind { Critical, Warning, OpenFile, SaveFile, Text, OpenUrl, Question, Item };
  struct Shown {
    Kind kind;
    QString title;  // caption of file dialogs, title of the others
    QString text;   // message text, file filter, input prompt or URL
    bool has_parent = false;
    QString start_path;  // where a save dialog opened
  };

  std::vector<Shown> shown;
  std::vector<QString> open_folders;  // the folder each open-file dialog started in
  std::deque<QString> file_answers;
  std::deque<std::optional<QString>> text_answers;
  bool desktop_opens_urls = true;
  std::deque<bool> question_answers;  // empty: answered no
  std::deque<std::optional<int>> item_answers;  // empty: cancelled
  std::vector<QStringList> item_lists;  // what each list to pick from offered
  // Runs while a message box is "open", before it is closed.
  std::function<void()> while_message_open;

  std::vector<Shown> messages() const {
    std::vector<Shown> boxes;
    for (const Shown& dialog : shown) {
      if (dialog.kind == Kind::Critical || dialog.kind == Kind::Warning) boxes.push_back(dialog);
    }
    return boxes;
  }

  void critical(const QString& title, const QString& text) override {
    shown.push_back({Kind::Critical, title, text, false, {}});
    if (while_message_open) while_message_open();
  }
  void warning(QWidget* parent, const QString& title, const QString& text) override {
    shown.push_back({Kind::Warning, title, text, parent != nullptr, {}});
    if (while_message_open) while_message_open();
  }
  QString open_file_name(QWidget* parent, const QString& caption, const QString& filter,
                         const QString& folder) override {
    shown.push_back({Kind::OpenFile, caption, filter, parent != nullptr, {}});
    open_folders.push_back(folder);
    return next_file();
  }
  QString save_file_name(QWidget* parent, const QString& caption, const QString& filter) override {
    return save_file_name_at(parent, caption, QString(), filter);
  }
  QString save_file_name_at(QWidget* parent, const QString& caption, const QString& start_path,
                            const QString& filter) override {
    shown.push_back({Kind::SaveFile, caption, filter, parent != nullptr, start_path});
    return next_file();
  }
  std::optional<QString> text(QWidget* parent, const QString& title, const QString& label) override {
    shown.push_back({Kind::Text, title, label, parent != nullptr, {}});
    if (text_answers.empty()) return std::nullopt;
    std::optional<QString> answer = text_answers.front();
    text_answers.pop_front();
    return answer;
  }
  bool question(QWidget* parent, const QString& title, const QString& text) override {
    shown.push_back({Kind::Question, title, text, parent != nullptr, {}});
    if (question_answers.empty()) return false;
    const bool answer = question_answers.front();
    question_answers.pop_front();
    return answer;
  }
  std::optional<int> item(QWidget* parent, const QString& title, const QString& label,
                          const QStringList& items) override {
    shown.push_back({Kind::Item, title, label, parent != nullptr, {}});
    item_lists.push_back(items);
    if (item_answers.empty()) return std::nullopt;
    const std::optional<int> answer = item_answers.front();
    item_answers.pop_front();
    return answer;
  }
  bool open_url(const QUrl& url) override {
    shown.push_back({Kind::OpenUrl, QString(), url.toString(), false, {}});
    return desktop_opens_urls;
  }

 private:
  QString next_file() {
    if (file_answers.empty()) return QString();
    QString answer = file_answers.front();
    file_answers.pop_front();
    return answer;
  }
};
