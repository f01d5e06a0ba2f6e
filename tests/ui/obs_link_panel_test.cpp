/*
 * Drives the OBS connection settings through the real window and checks three places where they
 * show: the form's widgets, the saved config file and the status bar. One test saves the form
 * twice and compares what was stored. The other wires a live connection to the settings the way
 * the program does, then follows it from off to refused and back to off. Saving the form is what
 * makes the connection start or stop.
 */
#include "window_fixture.h"

#include "base/file_io.h"
#include "base/json_syntax.h"
#include "app/persistence/obs_settings.h"
#include "obs/obs_connection.h"
#include "obs/program_settings_followers.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTcpServer>
#include <QTest>

namespace {

using ObsLink = WindowTest;

// Parses the file on disk again at every call, so a check through it proves that the setting was
// saved and not just changed in memory.
Json config_file(const Config& config) { return parse_json_text(read_whole_file(config.path())); }

// The password is never put into a widget; an empty field keeps the saved one,
// a typed one replaces it.
TEST_F(ObsLink, ProgramSettingsKeepThePasswordOutOfTheWindow) {
  config_->set_obs_settings({true, "ws://10.0.0.5:4455", "saved-secret"});
  Ui& window = open_window();
  const FormWidgets& form = form_of(window);
  EXPECT_TRUE(form.obs_enabled_checkbox->isChecked());
  EXPECT_EQ(form.obs_address_field->text(), "ws://10.0.0.5:4455");
  EXPECT_TRUE(form.obs_password_field->text().isEmpty());
  EXPECT_FALSE(form.obs_password_field->placeholderText().contains("saved-secret"));
  EXPECT_EQ(form.obs_password_field->echoMode(), QLineEdit::Password);

  form.obs_address_field->setText("  ");
  form.save_program_config_button->click();
  EXPECT_EQ(config_->obs_settings(), (ObsSettings{true, "ws://127.0.0.1:4455", "saved-secret"}));

  form.obs_enabled_checkbox->setChecked(false);
  form.obs_password_field->setText("new-secret");
  form.save_program_config_button->click();
  EXPECT_EQ(config_file(*config_)["obs_websocket_password"], "new-secret");
  EXPECT_EQ(config_file(*config_)["obs_websocket_enabled"], false);
  EXPECT_TRUE(form.obs_password_field->text().isEmpty()) << "cleared once saved";
}

// The status bar follows the connection; "Set up OBS" waits for one.
TEST_F(ObsLink, StatusBarShowsTheConnectionAndApplyReconnects) {
  // Listening without a port number lets the system pick a free one. Closing the server again
  // leaves an address where nothing answers, so the connection is refused at once instead of
  // timing out.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const std::string address = "ws://127.0.0.1:" + std::to_string(closed.serverPort());
  closed.close();
  Ui& window = open_window();
  ObsConnection obs({});
  window.set_obs_connection(&obs);
  // The follower is given a pointer to the local connection, so it is removed at the end of the
  // test, before that connection goes out of scope.
  const int follower = follow_program_settings(*pipeline_, *config_, &obs, nullptr);  // as main does
  const auto status_text = [&window] {
    QLabel* label = window.statusBar()->findChild<QLabel*>("obs_status_label");
    return label ? label->text() : QString();
  };
  EXPECT_EQ(status_text(), "OBS: off");
  EXPECT_FALSE(form_of(window).actionSetUpObs->isEnabled());
  EXPECT_TRUE(form_of(window).actionSetUpObs->toolTip().startsWith("Needs the connection to OBS, which is off"))
      << form_of(window).actionSetUpObs->toolTip().toStdString();

  form_of(window).obs_enabled_checkbox->setChecked(true);
  form_of(window).obs_address_field->setText(QString::fromStdString(address));
  form_of(window).save_program_config_button->click();
  // The refusal arrives through the event loop, so the test has to keep events running until the
  // text changes, for at most five seconds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return status_text() == "OBS: not connected — refused"; }, 5000))
      << status_text().toStdString();
  EXPECT_FALSE(form_of(window).actionSetUpObs->isEnabled());
  EXPECT_EQ(form_of(window).actionSetUpObs->toolTip(), "Needs the connection to OBS: not connected — refused");
  EXPECT_EQ(form_of(window).actionSetUpObs->statusTip(), form_of(window).actionSetUpObs->toolTip());

  form_of(window).obs_enabled_checkbox->setChecked(false);
  form_of(window).save_program_config_button->click();
  EXPECT_TRUE(QTest::qWaitFor([&] { return status_text() == "OBS: off"; }, 5000)) << status_text().toStdString();
  pipeline_->remove_observer(follower);
}

}  // namespace
