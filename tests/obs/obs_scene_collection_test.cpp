#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/json_syntax.h"
#include "engine/json.h"
#include "stream/label_folder_fixture.h"
#include "obs/obs_scene_collection.h"

namespace {

const std::string golden_dir = ZENTREL_SOURCE_DIR "/tests/obs/golden/";
const std::string scoreboard = "Zentrel – Scoreboard";

std::string read_golden(const std::string& name) {
  std::ifstream file(golden_dir + name, std::ios::binary);
  EXPECT_TRUE(file.good()) << "missing golden file " << name;
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The label file a source reads, whichever kind it is; empty for panels and headings.
std::string file_of(const Json& source) {
  const Json& settings = source["settings"];
  for (const char* key : {"text_file", "file", "local_file"}) {
    if (settings.contains(key)) return settings[key];
  }
  return "";
}

// Where two texts first differ, line by line, so a failed golden comparison
// shows one line rather than both files.
std::string first_difference(const std::string& actual, const std::string& expected) {
  std::istringstream actual_lines(actual);
  std::istringstream expected_lines(expected);
  std::string got;
  std::string want;
  for (int line = 1;; ++line) {
    const bool more_got = static_cast<bool>(std::getline(actual_lines, got));
    const bool more_want = static_cast<bool>(std::getline(expected_lines, want));
    if (!more_got && !more_want) return "no difference";
    if (got != want || more_got != more_want) {
      return "line " + std::to_string(line) + ": got '" + (more_got ? got : "<end>") + "', expected '" +
             (more_want ? want : "<end>") + "'";
    }
  }
}

std::map<std::string, Json> sources_by_name(const Json& collection) {
  std::map<std::string, Json> sources;
  for (const Json& source : collection["sources"]) sources[source["name"]] = source;
  return sources;
}

TEST(ObsSceneCollection, MatchesTheGoldenFileForEachTextSource) {
  struct Case {
    const char* golden;
    const char* label_folder;
    ObsTextSource text_source;
    std::set<std::string> video_labels;
    std::size_t matches;
  };
  const Case cases[] = {
      {"obs-scenes-freetype2.json", "/srv/zentrel/streamlabels/", ObsTextSource::freetype2, {}, 2},
      // A schedule in two pages.
      {"obs-scenes-gdiplus.json", "C:/Zentrel/streamlabels", ObsTextSource::gdiplus, {"current-match-red-icon"}, 12},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.golden);
    const std::string text = obs_scene_collection(test.label_folder, test.text_source, test.video_labels, test.matches);
    const std::string golden = read_golden(test.golden);
    EXPECT_TRUE(text == golden) << first_difference(text, golden);
    EXPECT_EQ(obs_scene_collection(test.label_folder, test.text_source, test.video_labels, test.matches), text) << "not stable";
  }
}

// What OBS's importer checks and its loader follows: the three keys the importer
// insists on, scene items that find their source by UUID and by name, and one
// UUID per source.
TEST(ObsSceneCollection, EveryItemFindsItsSourceAndTheImporterFindsItsKeys) {
  for (const ObsTextSource text_source : {ObsTextSource::freetype2, ObsTextSource::gdiplus}) {
    const Json collection = parse_json_text(obs_scene_collection("/labels", text_source, {"current-match-blue-icon"}, 2));
    EXPECT_EQ(collection["name"], "Zentrel");
    EXPECT_EQ(collection["current_scene"], scoreboard);
    EXPECT_EQ(collection["current_program_scene"], scoreboard);
    const auto sources = sources_by_name(collection);
    ASSERT_EQ(sources.size(), collection["sources"].size()) << "two sources share a name";
    std::set<std::string> uuids;
    for (const auto& [name, source] : sources) {
      const std::string uuid = source["uuid"];
      EXPECT_EQ(uuid.size(), 36u) << name;  // OBS ignores a UUID of any other length
      uuids.insert(uuid);
    }
    EXPECT_EQ(uuids.size(), sources.size()) << "two sources share a UUID";

    std::vector<std::string> scene_order;
    for (const Json& entry : collection["scene_order"]) scene_order.push_back(entry["name"]);
    EXPECT_EQ(scene_order,
              (std::vector<std::string>{scoreboard, "Zentrel – Schedule", "Zentrel – Standings", "Zentrel Break"}));
    for (const std::string& scene_name : scene_order) {
      SCOPED_TRACE(scene_name);
      ASSERT_TRUE(sources.count(scene_name));
      const Json& scene = sources.at(scene_name);
      EXPECT_EQ(scene["id"], "scene");
      const Json& items = scene["settings"]["items"];
      ASSERT_FALSE(items.empty());
      for (const Json& item : items) {
        const std::string name = item["name"];
        ASSERT_TRUE(sources.count(name)) << name;
        EXPECT_EQ(item["source_uuid"], sources.at(name)["uuid"]) << name;
        EXPECT_EQ(item["visible"], true) << name;  // a missing flag loads as hidden
      }
    }
  }
}

// For an OBS with the Browser source: the same collection, each scene one
// full-canvas page of the web controller.
TEST(ObsSceneCollection, TheOverlayCollectionHasTheSameScenesOfOneBrowserSourceEach) {
  const Json labels = parse_json_text(obs_scene_collection("/labels", ObsTextSource::freetype2, {}, 2));
  const Json overlays = parse_json_text(obs_overlay_scene_collection("http://192.168.1.20:8000/"));
  for (const char* key : {"name", "current_scene", "current_program_scene", "scene_order"}) {
    EXPECT_EQ(overlays[key], labels[key]) << key;
  }
  const auto sources = sources_by_name(overlays);
  const std::map<std::string, std::string> pages = {
      {scoreboard, "http://192.168.1.20:8000/overlay/scoreboard"},
      {"Zentrel – Schedule", "http://192.168.1.20:8000/overlay/schedule"},
      {"Zentrel – Standings", "http://192.168.1.20:8000/overlay/standings"},
      {"Zentrel Break", "http://192.168.1.20:8000/overlay/break"},
  };
  std::set<std::string> browser_sources;
  for (const auto& [scene_name, url] : pages) {
    SCOPED_TRACE(scene_name);
    const Json& items = sources.at(scene_name)["settings"]["items"];
    ASSERT_EQ(items.size(), 1u);
    const std::string name = items[0]["name"];
    browser_sources.insert(name);
    const Json& source = sources.at(name);
    EXPECT_EQ(items[0]["source_uuid"], source["uuid"]);
    EXPECT_EQ(items[0]["pos"], Json({{"x", 0.0}, {"y", 0.0}}));
    EXPECT_EQ(items[0]["visible"], true);
    EXPECT_EQ(source["id"], "browser_source");
    EXPECT_EQ(source["settings"]["url"], url);
    EXPECT_EQ(source["settings"]["width"], 1920);
    EXPECT_EQ(source["settings"]["height"], 1080);
    // No custom CSS: the page's own style alone decides how it looks.
    EXPECT_EQ(source["settings"]["css"], "");
  }
  EXPECT_EQ(browser_sources.size(), 4u);
  EXPECT_EQ(sources.size(), 8u);  // four scenes, four pages: no label source left
}

// Blue on the left half of the canvas, red on the right, nothing off screen.
TEST(ObsSceneCollection, ScoreboardKeepsBlueLeftAndRedRightOnTheCanvas) {
  const Json collection = parse_json_text(obs_scene_collection("/labels", ObsTextSource::freetype2, {}, 2));
  const auto sources = sources_by_name(collection);
  const Json& items = sources.at(scoreboard)["settings"]["items"];
  int blue = 0;
  int red = 0;
  for (const Json& item : items) {
    const std::string name = item["name"];
    const double left = item["pos"]["x"];
    const double top = item["pos"]["y"];
    const double right = left + item["bounds"]["x"].get<double>();
    const double bottom = top + item["bounds"]["y"].get<double>();
    EXPECT_TRUE(left >= 0 && right <= 1920 && top >= 0 && bottom <= 1080) << name;
    if (name.starts_with("Blue ")) {
      ++blue;
      EXPECT_LE(right, 960) << name;
    }
    if (name.starts_with("Red ")) {
      ++red;
      EXPECT_GE(left, 960) << name;
    }
  }
  // Panel, icon, name, tricode and score on each side.
  EXPECT_EQ(blue, 5);
  EXPECT_EQ(red, 5);
}

// A text source is as high as its letters reach down: centred, "Larks" would
// sit higher than "Night Owls". Hung from the top of boxes at one height, both
// sides' names (and tricodes) share a baseline.
TEST(ObsSceneCollection, NamesOfBothSidesShareABaselineWhateverTheirLetters) {
  for (const ObsTextSource text_source : {ObsTextSource::freetype2, ObsTextSource::gdiplus}) {
    const Json collection = parse_json_text(obs_scene_collection("/labels", text_source, {}, 2));
    const auto sources = sources_by_name(collection);
    std::map<std::string, Json> items;
    for (const Json& item : sources.at(scoreboard)["settings"]["items"]) items[item["name"]] = item;
    for (const char* label : {" team name", " team tricode"}) {
      SCOPED_TRACE(label);
      const Json& blue = items.at(std::string("Blue") + label);
      const Json& red = items.at(std::string("Red") + label);
      EXPECT_EQ(blue["bounds_align"].get<int>() & 4, 4);
      EXPECT_EQ(red["bounds_align"].get<int>() & 4, 4);
      EXPECT_EQ(blue["pos"]["y"], red["pos"]["y"]);
    }
  }
}

// 40 matches in one list would shrink to a 16 px font: a long schedule comes
// in pages of 10, a line per match at the font's own size, every match once.
TEST(ObsSceneCollection, ALongScheduleComesInPagesThatStayReadable) {
  const Json collection = parse_json_text(obs_scene_collection("/labels", ObsTextSource::freetype2, {}, 40));
  std::vector<std::string> scene_order;
  for (const Json& entry : collection["scene_order"]) scene_order.push_back(entry["name"]);
  EXPECT_EQ(scene_order, (std::vector<std::string>{scoreboard, "Zentrel – Schedule", "Zentrel – Schedule 2",
                                                   "Zentrel – Schedule 3", "Zentrel – Schedule 4", "Zentrel – Standings",
                                                   "Zentrel Break"}));
  const auto sources = sources_by_name(collection);
  std::map<std::string, int> files;
  for (std::size_t page = 1; page <= 4; ++page) {
    const std::string scene = scene_order[page];
    int lines = 0;
    for (const Json& item : sources.at(scene)["settings"]["items"]) {
      const Json& source = sources.at(item["name"]);
      const std::string file = file_of(source);
      if (file.empty()) continue;
      ++files[file];
      lines += file.ends_with("-teams-horizontal.txt");
      const int font_size = source["settings"]["font"]["size"];
      EXPECT_GE(item["bounds"]["y"].get<double>(), 1.5 * font_size) << item["name"] << " would shrink";
      EXPECT_LE(item["pos"]["y"].get<double>() + item["bounds"]["y"].get<double>(), 960.0) << item["name"];
    }
    EXPECT_EQ(lines, 10) << scene;
  }
  for (int match = 1; match <= 40; ++match) {
    for (const char* kind : {"teams", "scores"}) {
      const std::string file = "/labels/match-" + std::to_string(match) + "-" + kind + "-horizontal.txt";
      EXPECT_EQ(files[file], 1) << file;
    }
  }
  EXPECT_EQ(files.size(), 80u);
}

// A list of several lines shrinks as a whole when one line is too long for its
// box; a second list beside it would keep its size and its rows would drift
// away from the first one's. So rows that belong together share one source.
TEST(ObsSceneCollection, NoTwoLabelListsStandSideBySide) {
  for (const ObsTextSource text_source : {ObsTextSource::freetype2, ObsTextSource::gdiplus}) {
    const Json collection = parse_json_text(obs_scene_collection("/labels", text_source, {}, 2));
    const auto sources = sources_by_name(collection);
    for (const Json& order : collection["scene_order"]) {
      const std::string scene = order["name"];
      std::vector<const Json*> lists;
      for (const Json& item : sources.at(scene)["settings"]["items"]) {
        const Json& source = sources.at(item["name"]);
        const bool hangs_from_top = (item["bounds_align"].get<int>() & 4) != 0;
        const bool lines =
            item["bounds"]["y"].get<double>() >= 2 * source["settings"].value("font", Json::object()).value("size", 0);
        if (hangs_from_top && lines && !file_of(source).empty()) lists.push_back(&item);
      }
      for (std::size_t a = 0; a < lists.size(); ++a) {
        for (std::size_t b = a + 1; b < lists.size(); ++b) {
          const double top_a = (*lists[a])["pos"]["y"];
          const double top_b = (*lists[b])["pos"]["y"];
          const double bottom_a = top_a + (*lists[a])["bounds"]["y"].get<double>();
          const double bottom_b = top_b + (*lists[b])["bounds"]["y"].get<double>();
          EXPECT_TRUE(bottom_a <= top_b || bottom_b <= top_a)
              << scene << ": " << (*lists[a])["name"] << " beside " << (*lists[b])["name"];
        }
      }
    }
  }
}

class ObsSceneExportTest : public LabelFolderTest {
 protected:
  // Night Owls (own icon) against Larks (a video icon), 1 to 0, then Larks
  // against Robins.
  void SetUp() override {
    LabelFolderTest::SetUp();
    const std::string owls = add_team("Night Owls", "OWL", write_source("owl.png", "owl picture"));
    const std::string larks = add_team("Larks", "LRK", write_source("lark.mov", "lark video"));
    add_match(owls, larks, 3);
    add_match(larks, add_team("Robins", "ROB"), 3);
    record_games({0});
  }
};

TEST_F(ObsSceneExportTest, EverySourceReadsAFileThatTheLabelPassWrote) {
  write_to_stream(tournament, label_writer);
  for (const ObsTextSource text_source : {ObsTextSource::freetype2, ObsTextSource::gdiplus}) {
    const std::string written =
        export_obs_scene_collection(root_ + "zentrel-scenes", tournament.output_folder, text_source,
                                    tournament.matches.size());
    ASSERT_EQ(written, root_ + "zentrel-scenes.json");
    std::ifstream file(written);
    std::stringstream text;
    text << file.rdbuf();
    const Json collection = parse_json_text(text.str());
    int files = 0;
    for (const Json& source : collection["sources"]) {
      const std::string path = file_of(source);
      if (path.empty()) continue;
      ++files;
      EXPECT_TRUE(std::filesystem::path(path).is_absolute()) << path;
      EXPECT_TRUE(std::filesystem::is_regular_file(path)) << source["name"] << " reads a missing file " << path;
    }
    // Four labels a side, the best-of, the schedule, the standings, and the break
    // screen's title, message, countdown, three matches up next and casters.
    EXPECT_EQ(files, 18);
    const auto sources = sources_by_name(collection);
    EXPECT_EQ(sources.at("Red team icon")["id"], "ffmpeg_source") << "the Larks' icon is a video";
    EXPECT_EQ(file_of(sources.at("Red team icon")), label_path("current-match-red-icon.mp4"));
    EXPECT_EQ(sources.at("Blue team icon")["id"], "image_source");
  }
}

// A pass writes an image label under one extension and leaves the other behind:
// the newer copy is the one OBS must show.
TEST(ObsVideoLabels, TheNewerCopyOfAnImageLabelDecides) {
  using namespace std::chrono_literals;
  struct Case {
    const char* name;
    bool png;
    bool mp4;
    std::filesystem::file_time_type::duration mp4_age;  // relative to the png
    bool video;
  };
  const Case cases[] = {
      {"no copy yet", false, false, 0s, false},
      {"only the picture", true, false, 0s, false},
      {"only the video", false, true, 0s, true},
      {"video written after the picture", true, true, -10s, true},
      {"picture written after the video", true, true, 10s, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    QTemporaryDir folder;
    const std::filesystem::path root = folder.path().toStdString();
    const auto now = std::filesystem::file_time_type::clock::now();
    const std::filesystem::path png = root / "current-match-blue-icon.png";
    const std::filesystem::path mp4 = root / "current-match-blue-icon.mp4";
    if (test.png) {
      std::ofstream(png) << "picture";
      std::filesystem::last_write_time(png, now);
    }
    if (test.mp4) {
      std::ofstream(mp4) << "video";
      std::filesystem::last_write_time(mp4, now - test.mp4_age);
    }
    const std::set<std::string> expected =
        test.video ? std::set<std::string>{"current-match-blue-icon"} : std::set<std::string>{};
    EXPECT_EQ(video_labels_in(root.string()), expected);
  }
}

}  // namespace
