#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/json_syntax.h"
#include "stream/label_folder_fixture.h"
#include "support/obs_studio_run.h"
#include "obs/obs_scene_collection.h"

namespace {

// A one-pixel GIF: ffmpeg reads it whatever its name, so a team "video" that
// OBS's Media source can really open.
const std::string tiny_gif{
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,"
    "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;",
    43};

// OBS Studio under Xvfb with the exported collection as its current one, read
// through the log it prints. Slow and needs OBS Studio, so it runs only when
// asked for.
class ObsStudioLoadTest : public LabelFolderTest {
 protected:
  void SetUp() override {
    if (!std::getenv("ZENTREL_OBS_TEST")) {
      GTEST_SKIP() << "starts OBS Studio for half a minute; set ZENTREL_OBS_TEST=1 to run it";
    }
    if (const std::string missing = ObsStudioRun::missing(); !missing.empty()) GTEST_SKIP() << missing;
    LabelFolderTest::SetUp();
    set_up_ = true;
  }
  void TearDown() override {
    obs_.reset();
    if (set_up_) LabelFolderTest::TearDown();
  }

  // OBS's log up to the end of its "Loaded scenes" report.
  std::vector<std::string> run_obs(const std::string& collection) {
    obs_ = std::make_unique<ObsStudioRun>(root_ + "home");
    obs_->prepare(collection);
    std::string error;
    const auto log = obs_->start(error);
    if (!log) ADD_FAILURE() << error;
    return log.value_or(std::vector<std::string>{});
  }

  bool set_up_ = false;
  std::unique_ptr<ObsStudioRun> obs_;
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
      export_obs_scene_collection(root_ + "zentrel-scenes.json", tournament.output_folder, native_obs_text_source(),
                                  tournament.matches.size());
  std::ifstream file(collection_file);
  std::stringstream text;
  text << file.rdbuf();
  const Json collection = parse_json_text(text.str());
  const std::vector<std::string> log = run_obs(text.str());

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
