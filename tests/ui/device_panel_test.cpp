/*
 * Checks the device panel, the pairing dialog and the QR picture against a real device registry.
 * Tests act from both sides: they press widgets and look at the registry, or call the registry as
 * a phone's request would and look at the widgets. The registry changes at once, while the widgets
 * follow a pairing or a revocation by a queued call, so such tests process events before they read
 * the list or the dialog. Questions and text prompts are answered from queues in dialogs_, filled
 * before the button is pressed.
 */
#include "window_fixture.h"

#include "app/access/device_registry.h"
#include "app/access/web_access_settings.h"
#include "base/platform.h"
#include "base/file_io.h"
#include "base/json_syntax.h"
#include "obs/program_settings_followers.h"
#include "ui/device_panel.h"
#include "ui/pairing_dialog.h"
#include "ui/qr_image.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>

namespace {

// Finds widgets by object name, so renaming one in the window breaks these look-ups while
// compiling still works: findChild then gives null.
class DevicePanelTest : public WindowTest {
 protected:
  DevicePanel* panel(Ui& window) { return window.findChild<DevicePanel*>("device_panel"); }
  QTableWidget* table(Ui& window) { return window.findChild<QTableWidget*>("device_table"); }
  // "Pair a device…" pressed in a window whose controller listens on port 8000.
  PairingDialog* open_pairing_dialog() {
    Ui& window = open_window();
    window.set_device_registry(*devices_);
    window.show_web_controller_link("127.0.0.1", 8000);
    // The dialog is looked up after click() returns, so the button must open it without waiting
    // for it to close.
    window.findChild<QPushButton*>("pair_device_button")->click();
    return window.findChild<PairingDialog*>("pairing_dialog");
  }
};

TEST_F(DevicePanelTest, ProgramSettingsShowAndStoreWhoCanPressTheButtons) {
  config_->set_web_access({true, false});
  follow_program_settings(*pipeline_, *config_, nullptr, devices_);  // as main does
  Ui& window = open_window();
  window.set_device_registry(*devices_);
  EXPECT_EQ(devices_->access(), (WebAccessSettings{true, false})) << "the saved settings apply from the start";
  auto* combo = window.findChild<QComboBox*>("web_access_combo");
  auto* loopback = window.findChild<QCheckBox*>("web_loopback_checkbox");
  ASSERT_TRUE(combo && loopback && panel(window));
  EXPECT_EQ(combo->currentText(), "Paired devices only");
  EXPECT_FALSE(loopback->isChecked());

  // Both controls are changed from their saved state, so Apply has to turn {true, false} into
  // {false, true}: the first value is "Paired devices only", the second the loopback box.
  combo->setCurrentText("Anyone on the network");
  loopback->setChecked(true);
  EXPECT_EQ(devices_->access(), (WebAccessSettings{true, false})) << "nothing changes before Apply";
  form_of(window).save_program_config_button->click();
  EXPECT_EQ(devices_->access(), (WebAccessSettings{false, true}));
  // Read back from disk, so the check covers what the next start will load and not just the values
  // in use now.
  const Json saved = parse_json_text(read_whole_file(config_->path()));
  EXPECT_EQ(saved["web_command_access"], "anyone");
  EXPECT_EQ(saved["web_command_loopback"], true);
}

TEST_F(DevicePanelTest, ListFollowsPairingRenameAndRevoke) {
  Ui& window = open_window();
  window.set_device_registry(*devices_);
  // The token is kept because it is the proof of access: further down it must work until the
  // revocation is confirmed, and not after.
  const std::string token = devices_->pair(devices_->new_pairing_code(), "Chrome on Android", "10.0.0.5").token;
  QCoreApplication::processEvents();  // a phone pairs on a server thread: the list follows by a queued call
  QTableWidget* list = table(window);
  ASSERT_EQ(list->rowCount(), 1);
  EXPECT_EQ(list->item(0, 0)->text(), "Chrome on Android");
  EXPECT_EQ(list->item(0, 1)->text(), "device");
  EXPECT_EQ(list->item(0, 3)->text(), "never");

  // Setting the item's text signals a change just as typing in the cell does, and the registry
  // must have the name by the next line.
  list->item(0, 0)->setText("Stage phone");
  EXPECT_EQ(devices_->devices()[0].name, "Stage phone");
  // The name is only spaces, which must not be stored. Events run before the check, so a rename
  // that arrived late would be noticed too.
  list->item(0, 0)->setText("  ");
  QCoreApplication::processEvents();
  EXPECT_EQ(devices_->devices()[0].name, "Stage phone") << "a device keeps a name";

  auto* revoke = qobject_cast<QPushButton*>(list->cellWidget(0, 4));
  // No answer is queued yet, and that counts as no. The true queued further down answers the
  // second press.
  revoke->click();  // answered no
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].kind, ScriptedDialogs::Kind::Question);
  EXPECT_EQ(dialogs_.shown[0].title, "Revoke");
  EXPECT_EQ(dialogs_.shown[0].text,
            "Revoke \"Stage phone\"? It can no longer press the buttons and must pair again.");
  EXPECT_EQ(devices_->device_for_token(token), "Stage phone") << "asked first";

  dialogs_.question_answers.push_back(true);
  revoke->click();
  EXPECT_EQ(devices_->device_for_token(token), std::nullopt) << "at once once answered";
  // The row goes by the queued update, after the token has already stopped working: access must
  // not depend on the window getting round to its events.
  QCoreApplication::processEvents();
  EXPECT_EQ(list->rowCount(), 0);
}

// Names that differ only at the end (two phones of one kind, a name typed on the
// phone) are shown whole in the window's width, broken over lines where needed.
TEST_F(DevicePanelTest, TheListShowsEveryNameWhole) {
  if (on_windows) {
    GTEST_SKIP() << "Qt's Windows style lays out a wrapped row 1 to 5 pixels shorter than the font's bounding box "
                    "(seen offscreen under Wine), so whether a name shows whole is not known there";
  }
  const std::vector<std::string> names = {"Chrome on Android 14", "Chrome on Android 13",
                                          "Stage manager's phone by the left door", "Firefox on Ubuntu 24.04 LTS"};
  for (const std::string& name : names) devices_->pair(devices_->new_pairing_code(), name, "10.0.0.5");
  Ui& window = open_window();
  window.set_device_registry(*devices_);
  // A page that is not the current tab is not laid out, so the size, the tab and the events must
  // come before any width or height is measured.
  window.resize(1280, 800);
  window.findChild<QTabWidget*>("panels_tab_widget")->setCurrentWidget(window.findChild<QWidget*>("settings_tab"));
  QApplication::processEvents();
  QTableWidget* list = table(window);
  ASSERT_EQ(list->rowCount(), static_cast<int>(names.size()));
  EXPECT_EQ(list->textElideMode(), Qt::ElideNone);
  for (int row = 0; row < list->rowCount(); ++row) {
    const QString name = list->item(row, 0)->text();
    SCOPED_TRACE(name.toStdString());
    // The space left for text in the first column: the style's margin plus one pixel is taken off
    // on both sides. With a column of 200 and a margin of 2 that is 200 - 2 * (2 + 1) = 194.
    const int room = list->columnWidth(0) - 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    // The height of 1000 is just ample room to wrap in; the result is the size the text needs. A
    // single word wider than the column cannot be wrapped, which is why the width is checked along
    // with the height.
    const QRect needed = list->fontMetrics().boundingRect(QRect(0, 0, room, 1000), Qt::TextWordWrap, name);
    EXPECT_LE(needed.width(), room);
    EXPECT_LE(needed.height(), list->rowHeight(row));
  }
}

TEST_F(DevicePanelTest, NewTokenIsShownOnceAndWorks) {
  Ui& window = open_window();
  window.set_device_registry(*devices_);
  // Queued before the press, because the button asks for the name while click() is still running.
  dialogs_.text_answers.push_back(QString("Stream Deck"));
  window.findChild<QPushButton*>("new_token_button")->click();
  auto* field = window.findChild<QLineEdit*>("token_field");
  ASSERT_NE(field, nullptr);
  const std::string token = field->text().toStdString();
  EXPECT_EQ(devices_->device_for_token(token), "Stream Deck");
  // The token must not occur as text anywhere in the registry's file, so it cannot be read back
  // from there later.
  EXPECT_EQ(read_whole_file(devices_->file_path()).find(token), std::string::npos);
  QCoreApplication::processEvents();
  EXPECT_EQ(table(window)->item(0, 1)->text(), "token");

  dialogs_.text_answers.push_back(std::nullopt);  // cancelled: nothing made
  window.findChild<QPushButton*>("new_token_button")->click();
  EXPECT_EQ(devices_->devices().size(), 1u);
}

TEST_F(DevicePanelTest, PairingDialogShowsACodeThatPairsAndItsQrCode) {
  PairingDialog* dialog = open_pairing_dialog();
  ASSERT_NE(dialog, nullptr);
  const QString code = dialog->findChild<QLabel*>("pairing_code_label")->text();
  EXPECT_FALSE(dialog->findChild<QLabel*>("pairing_qr_label")->pixmap(Qt::ReturnByValue).isNull());
  EXPECT_EQ(dialog->findChild<QLabel*>("pairing_time_label")->text(), "Valid for 2:00");
  // Called on the registry directly, in place of a phone's request, with the code exactly as the
  // label shows it.
  EXPECT_EQ(devices_->pair(code.toStdString(), "Phone", "10.0.0.5").outcome, PairingOutcome::Paired);
  QCoreApplication::processEvents();  // the phone paired on a server thread
  EXPECT_EQ(dialog->findChild<QLabel*>("pairing_time_label")->text(), "Paired: Phone")
      << "at once, not at the next tick";
  EXPECT_TRUE(dialog->findChild<QLabel*>("pairing_qr_label")->pixmap(Qt::ReturnByValue).isNull()) << "used up";

  // The first code has been used, so a new one must differ from it and start again with the full
  // two minutes.
  dialog->findChild<QPushButton*>("pairing_new_code_button")->click();
  const QString next = dialog->findChild<QLabel*>("pairing_code_label")->text();
  EXPECT_NE(next, code);
  EXPECT_EQ(dialog->findChild<QLabel*>("pairing_time_label")->text(), "Valid for 2:00");
  // A label left to detect the format itself would take this name for rich text and show it in
  // bold without the tags.
  EXPECT_EQ(devices_->pair(next.toStdString(), "<b>Chrome on Android 14</b>", "10.0.0.6").outcome,
            PairingOutcome::Paired);
  QCoreApplication::processEvents();
  auto* time_label = dialog->findChild<QLabel*>("pairing_time_label");
  EXPECT_EQ(time_label->text(), "Paired: <b>Chrome on Android 14</b>");
  EXPECT_EQ(time_label->textFormat(), Qt::PlainText) << "a typed name is shown as typed";
}

// A code made since (by a second dialog) is not this dialog's: the device that
// used it is not named here.
TEST_F(DevicePanelTest, PairingDialogNamesOnlyTheDeviceThatUsedItsOwnCode) {
  PairingDialog* dialog = open_pairing_dialog();
  ASSERT_NE(dialog, nullptr);
  // Plays the part of the second dialog by asking the registry for a code directly. The dialog's
  // own code was never used, yet it must no longer count as valid, and "Other phone" must not
  // appear.
  EXPECT_EQ(devices_->pair(devices_->new_pairing_code(), "Other phone", "10.0.0.5").outcome, PairingOutcome::Paired);
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog->findChild<QLabel*>("pairing_time_label")->text(),
            "This code has been used or has expired. \"New code\" makes another.");
}

TEST(QrImage, SquareWithQuietZoneAndNullWhenTooLong) {
  // The 4 is the size of one module in pixels, so the width is a multiple of 4. The quiet zone is
  // 4 modules wide, 4 * 4 = 16 pixels, which puts the first dark module at (16, 16).
  const QImage image = qr_image("http://192.168.1.20:8000/#pair=ABCD-EFGH", 4);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), image.height());
  EXPECT_EQ(image.width() % 4, 0);
  EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(16, 16), QColor(Qt::black)) << "a finder pattern's corner after the quiet zone";
  // The largest QR symbol holds 2953 bytes, so 8000 characters cannot be encoded, and the answer
  // is a null image, not a cut text.
  EXPECT_TRUE(qr_image(QString(8000, 'x')).isNull());
}

}  // namespace
