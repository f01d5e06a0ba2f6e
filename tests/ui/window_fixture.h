#pragma once

#include "program/core.h"
#include "support/config_printer.h"
#include "scripted_dialogs.h"
#include "ui/form_widgets.h"
#include "ui/ui.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QListWidget;
class QPushButton;

// The window's widget of that object name, failing the test when there is none.
template <typename Widget>
Widget* in_window(Ui& window, const char* name) {
  Widget* widget = window.findChild<Widget*>(name);
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

// A window over a temporary data folder laid out like the build tree (the data
// folder is the resource folder, with a copy of static/), its own log file, and
// dialogs answered by the test.
class WindowTest : public ::testing::Test {
 protected:
  WindowTest();
  // Label files take their names through `replace_labels` (a reader that holds files).
  explicit WindowTest(LabelFileReplace replace_labels);
  void SetUp() override;
  void TearDown() override;

  // Builds the window; open_window() also runs its set-up.
  Ui& construct_window();
  Ui& open_window();
  // Runs the event loop until the window's import or update check has ended and
  // its result has been shown.
  void finish_background_work();

  // Store helpers: teams get ids "t1", "t2", ... unless given.
  std::string add_team(const std::string& name, const std::string& tricode, const std::string& id = "");
  std::string add_match(const std::string& first_team, const std::string& second_team, int best_of = 1);

  std::string folder() const;
  std::string label_file(const std::string& name);  // waits for running passes first
  bool label_exists(const std::string& name);
  std::vector<std::string> log_lines() const;
  std::vector<std::string> error_log_lines() const;
  // Rewrites static/form.ui of the temporary resource folder.
  void replace_in_form(const std::string& from, const std::string& to);

  static QStringList row_texts(const QListWidget* list);
  static QStringList item_texts(const QComboBox* combo_box);

  // The configuration a window test starts from, in the data folder.
  Config starting_config() const;
  // The core of a second run over the same data folder (the window's own is gone):
  // labels written, no OBS, no devices; a recovery copy only when asked.
  std::unique_ptr<Core> restarted_core(Config config, bool keep_recovery) const;

  QTemporaryDir data_dir_;
  LogFile log_file_;  // the window's log, opened in SetUp
  Logger log_ = Logger::main(log_file_);
  // As main builds it, without OBS; its devices in the data folder.
  Core core_;
  InstallSettings& settings_ = core_.settings();
  Config* const config_ = &core_.config();
  Tournament& tournament_ = core_.tournament();
  ControlState& control_state_ = core_.control();
  RecoveryWriter& recovery_writer_ = *core_.recovery();
  LabelWriter& label_writer_ = core_.label_writer();
  LabelPassQueue& label_passes_ = core_.label_passes();
  ChangePipeline* const pipeline_ = &core_.pipeline();
  TournamentService* const service_ = &core_.service();
  DeviceRegistry* const devices_ = core_.devices();
  ScriptedDialogs dialogs_;
  std::unique_ptr<Ui> window_;

 private:
  int next_team_ = 1;
};

// The window's widgets, found by object name: the one way tests reach them.
FormWidgets form_of(QWidget& window);

// The File menu's import entry of the provider `id`.
QAction* import_entry(QWidget& window, const std::string& id);

// A button's text with the line breaks a fit put in read as blanks.
QString shown_text(const QPushButton* button);
