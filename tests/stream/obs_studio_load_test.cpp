#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/json_syntax.h"
#include "label_folder_fixture.h"
#include "stream/obs_scene_collection.h"

namespace {

// A one-pixel GIF: ffmpeg reads it whatever its name, so a team "video" that
// OBS's Media source can really open.
const std::string tiny_gif{
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,"
    "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;",
    43};

// Stops a process the test started: politely, then for good.
void stop(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(10000)) {
    process.kill();
    process.waitForFinished(10000);
  }
}

// OBS Studio under Xvfb with the exported collection as its current one, read
// through the log it prints. Slow (OBS takes 10 to 30 s to start on a software
// renderer) and needs OBS Studio, so it runs only when asked for.
class ObsStudioLoadTest : public LabelFolderTest {
 protected:
  void SetUp() override {
    if (!std::getenv("ZENTREL_OBS_TEST")) {
      GTEST_SKIP() << "starts OBS Studio for half a minute; set ZENTREL_OBS_TEST=1 to run it";
    }
    obs_ = QStandardPaths::findExecutable("obs");
    xvfb_ = QStandardPaths::findExecutable("Xvfb");
    if (obs_.isEmpty()) GTEST_SKIP() << "OBS Studio (obs) is not installed";
    if (xvfb_.isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
    LabelFolderTest::SetUp();
    set_up_ = true;
  }
  void TearDown() override {
    stop(obs_process_);
    stop(xvfb_process_);
    if (set_up_) LabelFolderTest::TearDown();
  }

  // A home folder whose OBS configuration opens `collection` on a 1920x1080 canvas.
  void prepare_home(const std::string& collection) {
    write_source("home/.config/obs-studio/global.ini",
                 "[General]\nFirstRun=true\nEnableAutoUpdates=false\n\n[Basic]\nProfile=Zentrel\n"
                 "ProfileDir=Zentrel\nSceneCollection=Zentrel\nSceneCollectionFile=zentrel\n");
    write_source("home/.config/obs-studio/basic/profiles/Zentrel/basic.ini",
                 "[General]\nName=Zentrel\n\n[Video]\nBaseCX=1920\nBaseCY=1080\nOutputCX=1920\nOutputCY=1080\n");
    write_source("home/.config/obs-studio/basic/scenes/zentrel.json", collection);
  }

  // The display number of a fresh Xvfb.
  QString start_xvfb() {
    xvfb_process_.start(xvfb_, {"-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
    QString display;
    const QDeadlineTimer deadline(30000);
    while (!display.endsWith('\n') && !deadline.hasExpired() && xvfb_process_.waitForReadyRead(1000)) {
      display += QString::fromUtf8(xvfb_process_.readAllStandardOutput());
    }
    return display.trimmed();
  }

  // OBS's log up to the end of its "Loaded scenes" report, or all it said until
  // the time-out.
  std::vector<std::string> run_obs(const QString& display) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", QString::fromStdString(root_ + "home"));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(root_ + "home/.config"));
    environment.insert("DISPLAY", ":" + display);
    environment.insert("LIBGL_ALWAYS_SOFTWARE", "1");
    obs_process_.setProcessEnvironment(environment);
    obs_process_.setProcessChannelMode(QProcess::MergedChannels);
    obs_process_.setWorkingDirectory(QString::fromStdString(root_));
    obs_process_.start(obs_, {"--multi", "--disable-shutdown-check"});

    std::vector<std::string> lines;
    bool in_report = false;
    const QDeadlineTimer deadline(120000);
    while (!deadline.hasExpired()) {
      if (!obs_process_.canReadLine() && !obs_process_.waitForReadyRead(1000)) {
        if (obs_process_.state() == QProcess::NotRunning) break;
        continue;
      }
      while (obs_process_.canReadLine()) {
        const std::string line = obs_process_.readLine().trimmed().toStdString();
        lines.push_back(line);
        if (line.find("Loaded scenes:") != std::string::npos) in_report = true;
        if (in_report && line.find("-------") != std::string::npos) return lines;
      }
    }
    ADD_FAILURE() << "OBS did not report its loaded scenes in time";
    return lines;
  }

  bool set_up_ = false;
  QString obs_;
  QString xvfb_;
  QProcess obs_process_;
  QProcess xvfb_process_;
};

bool contains(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

TEST_F(ObsStudioLoadTest, EverySourceOfTheExportedCollectionLoads) {
  const std::string icon = ZENTREL_SOURCE_DIR "/static/tbd-team-icon.png";
  tournament.blank_image = ZENTREL_SOURCE_DIR "/static/empty-graphic.png";
  const std::string owls = add_team("Night Owls", "OWL", icon);
  const std::string larks = add_team("Larks", "LRK", write_source("larks.mov", tiny_gif));
  add_match(owls, larks, 3);
  add_match(larks, add_team("Robins", "ROB"), 3);
  record_games({1});
  write_to_stream(tournament, label_writer);
  const std::string collection_file =
      export_obs_scene_collection(root_ + "zentrel-scenes.json", tournament.output_folder, native_obs_text_source());
  std::ifstream file(collection_file);
  std::stringstream text;
  text << file.rdbuf();
  prepare_home(text.str());
  const Json collection = parse_json_text(text.str());

  const QString display = start_xvfb();
  ASSERT_FALSE(display.isEmpty()) << "Xvfb did not start";
  const std::vector<std::string> log = run_obs(display);

  int media_sources = 0;
  for (const Json& source : collection["sources"]) {
    const std::string name = source["name"];
    if (source["id"] == "scene") {
      EXPECT_TRUE(contains(log, "- scene '" + name + "':")) << name;
      continue;
    }
    if (source["id"] == "ffmpeg_source") ++media_sources;
    EXPECT_TRUE(contains(log, "- source: '" + name + "'")) << name;
  }
  EXPECT_EQ(media_sources, 1) << "the Larks' video icon";
  // Text, Image and Media sources name the file they could not open; a scene
  // item without its source names scene_load_item.
  for (const std::string& line : log) {
    const QString lower = QString::fromStdString(line).toLower();
    const bool failure = lower.contains("fail") || lower.contains("not found");
    const bool ours = line.find(tournament.output_folder) != std::string::npos || lower.contains("scene_load_item");
    EXPECT_FALSE(failure && ours) << line;
  }
}

}  // namespace
