/*
 * Triggers the OBS scene collection export from the File menu and checks both the dialogs it shows
 * and the JSON it writes. The answers to the dialogs are scripted beforehand and the dialogs shown
 * are recorded, so a test queues its answers, triggers the action and then reads the record and
 * the file. The cases cover text sources tied to label files, the choice of browser sources while
 * the web controller listens, a cancelled dialog and a path that can't be written.
 */
#include "window_fixture.h"

#include "base/file_io.h"
#include "base/json_syntax.h"
#include "obs/obs_scene_collection.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <filesystem>

namespace {

using ObsSceneExport = WindowTest;

const QString kFilter = "OBS scene collection (*.json);;All Files (*)";

// Lists the menu in order by object name, with "-" for a separator, so that one comparison covers
// presence, order and grouping. A missing menu gives an empty list, which fails that comparison
// instead of crashing.
QStringList file_menu_entries(Ui& window) {
  auto* menu = window.menuBar()->findChild<QMenu*>("menuFile");
  QStringList entries;
  if (!menu) return entries;
  for (QAction* action : menu->actions()) entries << (action->isSeparator() ? "-" : action->objectName());
  return entries;
}

TEST_F(ObsSceneExport, FileMenuEntryWritesTheCollectionChosenInTheSaveDialog) {
  add_match(add_team("Night Owls", "OWL"), add_team("Larks", "LRK"), 3);
  Ui& window = open_window();
  EXPECT_EQ(file_menu_entries(window),
            (QStringList{"actionNew", "actionOpen", "import_challonge", "import_faceit", "import_startgg",
                         "actionRecover", "follow_bracket", "bracket_differences", "report_results", "-", "actionSave", "actionSaveState", "actionSaveAs", "actionSaveAsState", "-",
                         "actionExportObsSceneCollection", "actionSetUpObs", "-", "actionExit"}));
  // The mnemonic marker is removed first, so the check doesn't depend on which letter is the
  // shortcut.
  EXPECT_EQ(form_of(window).actionExportObsSceneCollection->text().remove('&'), "Export OBS scene collection…");

  // The chosen name has no extension. The collection is read back below from
  // broadcast-scenes.json, so the export has to add ".json" itself.
  dialogs_.file_answers = {QString::fromStdString(folder() + "/broadcast-scenes")};
  form_of(window).actionExportObsSceneCollection->trigger();

  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].kind, ScriptedDialogs::Kind::SaveFile);
  EXPECT_EQ(dialogs_.shown[0].title, "Export OBS scene collection");
  EXPECT_EQ(dialogs_.shown[0].text, kFilter);
  EXPECT_EQ(dialogs_.shown[0].start_path, QString::fromStdString(folder() + "/zentrel-scenes.json"));
  EXPECT_TRUE(dialogs_.shown[0].has_parent);
  const Json collection = parse_json_text(read_whole_file(folder() + "/broadcast-scenes.json"));
  // Without this flag the test would pass when no source has the wanted name, because the checks
  // inside the loop would not run.
  bool found = false;
  for (const Json& source : collection["sources"]) {
    if (source["name"] != "Blue team name") continue;
    found = true;
    // The text sources of the system's OBS: FreeType 2 ("text_file"), on Windows GDI+ ("file").
    const char* file_key = native_obs_text_source() == ObsTextSource::gdiplus ? "file" : "text_file";
    const std::string path = source["settings"][file_key];
    EXPECT_EQ(path, folder() + "/streamlabels/current-match-blue-name.txt");
    EXPECT_EQ(label_file("current-match-blue-name.txt"), "Night Owls\n");
  }
  EXPECT_TRUE(found);
  EXPECT_TRUE(error_log_lines().empty());
}

TEST_F(ObsSceneExport, WhileTheWebControllerListensBrowserSourcesCanBeChosen) {
  Ui& window = open_window();
  window.show_web_controller_link("127.0.0.1", 8123);
  struct Case {
    bool browser_sources;
    std::string file, first_source_kind;
  };
  // Answering yes makes the first source a browser_source that points at the web controller, and
  // answering no makes it a color_source.
  for (const Case& c : {Case{true, "/overlay-scenes.json", "browser_source"},
                        Case{false, "/label-scenes.json", "color_source"}}) {
    SCOPED_TRACE(c.file);
    // The record of dialogs grows from one export to the next. Without clearing it, the second
    // case would find four entries instead of two.
    dialogs_.shown.clear();
    dialogs_.question_answers = {c.browser_sources};
    dialogs_.file_answers = {QString::fromStdString(folder() + c.file)};
    form_of(window).actionExportObsSceneCollection->trigger();
    // The question comes first and the save dialog second, so index 0 below is the question.
    ASSERT_EQ(dialogs_.shown.size(), 2u);
    EXPECT_EQ(dialogs_.shown[0].kind, ScriptedDialogs::Kind::Question);
    EXPECT_TRUE(dialogs_.shown[0].text.contains("http://127.0.0.1:8123/overlay/"));
    const Json collection = parse_json_text(read_whole_file(folder() + c.file));
    EXPECT_EQ(collection["sources"][0]["id"], c.first_source_kind);
    if (c.browser_sources) {
      EXPECT_EQ(collection["sources"][0]["settings"]["url"], "http://127.0.0.1:8123/overlay/scoreboard");
    }
  }
}

TEST_F(ObsSceneExport, CancelWritesNothingAndAFailedWriteIsReported) {
  Ui& window = open_window();
  // No file answer is queued, which stands for cancelling the save dialog. The path checked next
  // is the one the dialog suggests, where a file would appear if the cancel were ignored.
  form_of(window).actionExportObsSceneCollection->trigger();
  EXPECT_FALSE(std::filesystem::exists(folder() + "/zentrel-scenes.json"));
  EXPECT_TRUE(dialogs_.messages().empty());

  dialogs_.file_answers = {QString::fromStdString(folder() + "/no-such-folder/scenes.json")};
  form_of(window).actionExportObsSceneCollection->trigger();
  ASSERT_EQ(dialogs_.messages().size(), 1u);
  EXPECT_EQ(dialogs_.messages()[0].kind, ScriptedDialogs::Kind::Critical);
  EXPECT_FALSE(std::filesystem::exists(folder() + "/no-such-folder"));
  EXPECT_EQ(error_log_lines().size(), 2u);
}

}  // namespace
