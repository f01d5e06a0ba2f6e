/*
 * Checks the settings panels and the version check that runs while the window is set up. The
 * settings tests change widgets, press a save button and compare the tournament or configuration
 * in memory, and where it matters the file on disk, with what was entered. The update tests point
 * the window at a fake service and save the configuration before set-up begins, because the check
 * starts there. Their loops destroy the previous window before they prepare the next case.
 */
#include "window_fixture.h"

#include "base/file_io.h"
#include "base/json_syntax.h"
#include "support/fake_service.h"
#include "ui/widget_values.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>

#include <chrono>

namespace {

using SettingsPanels = WindowTest;
using UpdateCheck = WindowTest;

// Reads the file again on each call, so a check sees what was really saved and not the copy in
// memory.
Json config_file(const Config& config) { return parse_json_text(read_whole_file(config.path())); }

// The configuration as read from a config.cfg that lacks `key`.
Config without(const Config& config, const char* key) {
  // Works on the JSON form of the configuration and leaves the argument as it is. Callers assign
  // the result back, and call save_config themselves when the file has to lack the key too.
  Json values = config_json(config);
  values.erase(key);
  return config_from_json(config.data_folder(), values);
}

}  // namespace

TEST_F(SettingsPanels, TournamentSettingsSetPointsBestOfAndThePlaceholderIcon) {
  const std::string owls = add_team("Night Owls", "OWL");
  const std::string larks = add_team("Larks", "LRK");
  const std::string match = add_match(owls, larks, 1);
  // Gives the win to the second team, Larks. With 3 points for a win and -1 for a loss, the
  // standings below must read Larks 3 and Night Owls -1.
  tournament_.game_complete(1);
  Ui& window = open_window();
  const FormWidgets& form = form_of(window);
  // Taken before any setting changes, as the reference for the comparison after the save.
  const std::string file_before = read_whole_file(*config_->open_file());

  form.points_on_win_spinbox->setValue(3);
  form.points_on_tie_spinbox->setValue(1);
  form.points_on_loss_spinbox->setValue(-1);
  form.default_best_of_combobox->setCurrentIndex(form.default_best_of_combobox->findText("5"));
  // Answers the file dialog that the select button opens. The label then shows just the file name,
  // while the save stores the whole path.
  dialogs_.file_answers = {"/media/tbd-logo.png"};
  form.edit_tbd_team_icon_select_button->click();
  EXPECT_EQ(form.edit_tbd_team_icon_current_icon->text(), "tbd-logo.png");
  form.save_tournament_config_button->click();

  EXPECT_EQ(tournament_.get_points_config("win"), 3);
  EXPECT_EQ(tournament_.get_points_config("tie"), 1);
  EXPECT_EQ(tournament_.get_points_config("loss"), -1);
  EXPECT_EQ(tournament_.get_default_best_of(), 5);
  EXPECT_EQ(tournament_.get_match(match).best_of, 1) << "existing matches keep their best-of";
  EXPECT_EQ(tournament_.get_placeholder_team().logo_small, "/media/tbd-logo.png");
  // The save leaves no marker on the label, so the second save below has no new icon to apply.
  EXPECT_EQ(filename_marker(form.edit_tbd_team_icon_current_icon), std::nullopt);
  // The window shows the new rule at once; nothing is written to the file.
  EXPECT_EQ(row_texts(form.standings_list_widget), (QStringList{"Larks: 3", "Night Owls: -1"}));
  // The new default is also preselected for the next match to be added.
  EXPECT_EQ(form.add_match_bestof_dropdown->currentText(), "5");
  EXPECT_EQ(read_whole_file(*config_->open_file()), file_before);
  EXPECT_TRUE(dialogs_.messages().empty());

  // Without a newly chosen icon the placeholder keeps its own.
  form.save_tournament_config_button->click();
  EXPECT_EQ(tournament_.get_placeholder_team().logo_small, "/media/tbd-logo.png");
}

TEST_F(SettingsPanels, AnUnreadableBestOfFailsAfterThePointsWereStored) {
  Ui& window = open_window();
  const FormWidgets& form = form_of(window);
  form.points_on_win_spinbox->setValue(2);
  // Made editable so that the box can hold text that is not one of its entries.
  form.default_best_of_combobox->setEditable(true);
  form.default_best_of_combobox->setEditText("three");
  form.save_tournament_config_button->click();

  // Points are stored before the best-of count is read. The failure therefore leaves the new 2
  // points for a win in force, while the best-of default stays at 1.
  EXPECT_EQ(tournament_.get_points_config("win"), 2);
  EXPECT_EQ(tournament_.get_default_best_of(), 1);
  ASSERT_EQ(dialogs_.messages().size(), 1u);
  // Takes the first line of the message; whatever follows it is not compared.
  EXPECT_EQ(dialogs_.messages()[0].text.section("\n", 0, 0),
            "NotAWholeNumber: The default best-of count \"three\" is not a whole number.");
}

TEST_F(SettingsPanels, ProgramSettingsStoreWhatTheCheckBoxShows) {
  for (const bool ticked : {false, true}) {
    SCOPED_TRACE(ticked);
    // Starts from the opposite value, so the save has to change the setting for the checks to
    // pass.
    config_->set_auto_write_to_stream(!ticked);
    // The second round reuses the window of the first, so one window has to save both an unticked
    // and a ticked box.
    if (!window_) open_window();
    form_of(*window_).autolive_changes_checkbox->setChecked(ticked);
    form_of(*window_).save_program_config_button->click();
    EXPECT_EQ(config_->auto_write_to_stream(), ticked);
    EXPECT_EQ(config_file(*config_)["auto-write-changes-to-stream"], ticked);
  }
}

TEST_F(SettingsPanels, TheCheckBoxShowsTheSavedSettingAndApplyKeepsIt) {
  struct Case {
    const char* name;
    // A null value stands for a configuration without the key.
    Json saved;
    bool shown;
  };
  // A missing setting counts as on, the same as a saved true.
  const Case cases[] = {{"off", false, false}, {"on", true, true}, {"absent", nullptr, true}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Closes the window of the previous case before its configuration is replaced or changed.
    window_.reset();
    if (test.saved.is_null()) {
      *config_ = without(*config_, "auto-write-changes-to-stream");
    } else {
      config_->set_auto_write_to_stream(test.saved.get<bool>());
    }
    Ui& window = open_window();
    EXPECT_EQ(form_of(window).autolive_changes_checkbox->isChecked(), test.shown);
    form_of(window).save_program_config_button->click();
    // Saving an untouched panel writes the value it shows, so in the absent case the file gains
    // the key as true.
    EXPECT_EQ(config_file(*config_)["auto-write-changes-to-stream"], test.shown);
  }
}

TEST_F(SettingsPanels, ARefreshKeepsATickNotYetApplied) {
  config_->set_auto_write_to_stream(false);
  Ui& window = open_window();
  form_of(window).autolive_changes_checkbox->setChecked(true);
  // The stored setting is still off here. A refresh that filled the box from it would lose the
  // tick before the user could save it.
  form_of(window).refresh_ui_button->click();
  EXPECT_TRUE(form_of(window).autolive_changes_checkbox->isChecked());
}

// ---- update check ----

namespace {

// Serves one fixed answer at the version address for as long as the object lives, so it has to
// outlive the check made by the window.
class VersionFile {
 public:
  // The reply is registered before the service starts, so the first request already finds it.
  VersionFile(int status, const std::string& body) {
    service_.reply("/zentrel/version.json", status, body);
    service_.start();
  }
  std::string url() const { return service_.base_url() + "/zentrel/version.json"; }
  std::size_t requests() const { return service_.requests().size(); }

 private:
  FakeService service_;
};

}  // namespace

TEST_F(UpdateCheck, TheNoticeAppearsOnceWhenTheVersionsDiffer) {
  struct Case {
    const char* name;
    std::string remote_version;
    bool already_checked_on_disk;
    bool notice;
  };
  // Any difference counts, not just a higher number: 0.3 brings up the notice as 0.5 does, and 0.4
  // equals the running version.
  const Case cases[] = {
      {"newer", "0.5", false, true},
      {"older", "0.3", false, true},
      {"same", "0.4", false, false},
      {"checked before", "0.5", true, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    dialogs_.shown.clear();
    window_.reset();
    VersionFile version_file(200, "{\"version\": \"" + test.remote_version + "\"}");
    settings_.version_url = version_file.url();
    *config_ = without(*config_, "version_checked");
    // The file and the copy in memory are given opposite flags. In the "newer" case the file lacks
    // the flag while memory has it; in "checked before" it is the other way round. A check that
    // went by memory would fail in both.
    if (test.already_checked_on_disk) config_->set_version_checked();
    save_config(*config_);
    // The file on disk decides, not the configuration in memory.
    if (test.already_checked_on_disk) {
      *config_ = without(*config_, "version_checked");
    } else {
      config_->set_version_checked();
    }

    open_window();

    // Expected in the "checked before" case too: the saved flag suppresses the notice, not the
    // request.
    EXPECT_EQ(version_file.requests(), 1u);
    if (!test.notice) {
      EXPECT_TRUE(dialogs_.messages().empty());
      continue;
    }
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.messages()[0].kind, ScriptedDialogs::Kind::Critical);
    EXPECT_EQ(dialogs_.messages()[0].title, "New Update Available!");
    EXPECT_EQ(dialogs_.messages()[0].text,
              "CLIENT_OUT_OF_DATE: Get new features, bugfixes, and more in our latest update, available at "
              "https://zentrel.example/releases");
    EXPECT_TRUE(config_->version_checked());
    EXPECT_EQ(config_file(*config_)["version_checked"], true);

    // The next start stays quiet.
    dialogs_.shown.clear();
    // The service still offers the differing version, so the silence after this restart comes from
    // the flag stored with the first notice.
    window_.reset();
    open_window();
    EXPECT_TRUE(dialogs_.messages().empty());
  }
}

TEST_F(UpdateCheck, AnErrorStatusEndsTheCheckQuietly) {
  for (const int status : {400, 404, 500}) {
    SCOPED_TRACE(status);
    window_.reset();
    // The body is valid and names a different version, so the status alone must keep the notice
    // away.
    VersionFile version_file(status, "{\"version\": \"9.9\"}");
    settings_.version_url = version_file.url();
    save_config(*config_);
    open_window();
    EXPECT_EQ(version_file.requests(), 1u);
    EXPECT_TRUE(dialogs_.messages().empty());
    // The flag stays out of the file, so a later start that gets a good answer can still show the
    // notice.
    EXPECT_FALSE(config_file(*config_).contains("version_checked"));
  }
}

TEST_F(UpdateCheck, NoVersionAddressMeansNoCheck) {
  settings_.version_url = "";
  save_config(*config_);
  open_window();
  EXPECT_TRUE(dialogs_.messages().empty());
}

TEST_F(UpdateCheck, AFailedCheckIsReportedAndTheWindowStaysUsable) {
  struct Case {
    const char* name;
    // Puts the service for the case into the caller's pointer and returns the address to check.
    // The caller owns the service, so it stays up after this function returns, unless the case
    // itself has shut it down.
    std::function<std::string(std::unique_ptr<FakeService>&)> address;
    const char* kind;
  };
  const auto version_path = "/zentrel/version.json";
  const Case cases[] = {
      {"host unreachable",
       [&](std::unique_ptr<FakeService>& service) {
         service = std::make_unique<FakeService>();
         service->start();
         const std::string url = service->base_url() + version_path;
         service.reset();  // nobody listens on that port any more
         return url;
       },
       "NetworkError"},
      {"never answers",
       [&](std::unique_ptr<FakeService>& service) {
         // No answer ever comes, so this case ends through the short time-outs set further down.
         service = std::make_unique<FakeService>(FakeService::Mode::Silent);
         return service->base_url() + version_path;
       },
       "NetworkError"},
      {"not JSON",
       [&](std::unique_ptr<FakeService>& service) {
         service = std::make_unique<FakeService>();
         // Status 200 gets past the check for error statuses, so the failure has to come from
         // reading the body as JSON.
         service->reply(version_path, 200, "<html>moved</html>", "text/html");
         service->start();
         return service->base_url() + version_path;
       },
       "UpdateCheckError"},
      {"no version",
       [&](std::unique_ptr<FakeService>& service) {
         service = std::make_unique<FakeService>();
         // This body parses, but lacks the version entry; both kinds of bad content are reported
         // as UpdateCheckError.
         service->reply(version_path, 200, "{\"name\": \"zentrel\"}");
         service->start();
         return service->base_url() + version_path;
       },
       "UpdateCheckError"},
  };
  // Once is enough for all cases, because a failed check must not add the flag to the file, as the
  // loop verifies.
  save_config(*config_);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    dialogs_.shown.clear();
    window_.reset();
    std::unique_ptr<FakeService> service;
    settings_.version_url = test.address(service);
    // Used in place of open_window() because the time-outs have to be set after construction and
    // before setup(), which starts the check.
    construct_window();
    window_->set_version_check_timeouts({std::chrono::milliseconds(500), std::chrono::milliseconds(500)});
    const auto started = std::chrono::steady_clock::now();
    window_->setup();
    // Waits for the work that setup() started, so the checks below see its final effects.
    finish_background_work();
    // Two limits of half a second leave ample room below five seconds; a check that ignored them
    // would overrun it in the silent case.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));

    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.messages()[0].title, "An unexpected error occurred.");
    EXPECT_TRUE(dialogs_.messages()[0].text.startsWith(QString(test.kind) + ": "))
        << dialogs_.messages()[0].text.toStdString();
    // A failed check must leave neither an override cursor nor a status message behind.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(window_->statusBar()->currentMessage().isEmpty());
    EXPECT_FALSE(config_file(*config_).contains("version_checked"));
    // Set-up went on after the failure: the panels are wired.
    form_of(*window_).add_team_name_field->setText("Late Team");
    EXPECT_TRUE(form_of(*window_).add_team_button->isEnabled());
    form_of(*window_).add_team_button->click();
    // One added team makes two rows, since the list holds one row besides the added teams.
    EXPECT_EQ(form_of(*window_).team_list_widget->count(), 2);
    // Removes the added team, so the next case finds the same row count.
    tournament_.clear_everything();
  }
}
