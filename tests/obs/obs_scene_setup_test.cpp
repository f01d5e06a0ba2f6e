/*
 * Follows the exported scene collection on its way into a running OBS. zentrel_scenes turns the
 * collection into setup scenes, and set_up_obs_scenes sends them through an ObsClient to a
 * FakeObsServer that records requests and holds scenes. The tests run the Qt event loop until the
 * client is ready, and only then start the setup. The outcome arrives in a callback as a string,
 * empty on success and otherwise the reason.
 */
#include "obs/obs_scene_setup.h"

#include <QTest>

#include <gtest/gtest.h>

#include <string>

#include "fake_obs_server.h"
#include "obs/obs_client.h"
#include "stream/obs_scene_collection.h"

namespace {

const std::string kFolder = "/labels";

// The red icon is named in the last argument, and the first test expects it as an .mp4 media
// source.
std::vector<ObsSetupScene> zentrel_scenes() {
  return obs_setup_scenes(obs_scene_collection(kFolder, ObsTextSource::freetype2, {"current-match-red-icon"}));
}

TEST(ObsSetupScenes, TakesTheExportedScenesSourcesAndPlaces) {
  const std::vector<ObsSetupScene> scenes = zentrel_scenes();
  ASSERT_EQ(scenes.size(), 3u);
  EXPECT_EQ(scenes[0].name, "Zentrel – Scoreboard");
  // The checks in the loop run only for matching items, so these flags catch a collection in which
  // no item matches.
  bool blue_score = false, red_icon = false;
  for (const ObsSetupItem& item : scenes[0].items) {
    if (item.input_settings.value("text_file", "") == kFolder + "/current-match-blue-score.txt") {
      blue_score = true;
      EXPECT_EQ(item.input_kind, "text_ft2_source_v2");
      EXPECT_GT(item.transform.at("positionX").get<double>(), 0.0);
      EXPECT_EQ(item.transform.at("boundsType"), "OBS_BOUNDS_MAX_ONLY");
    }
    if (item.input_settings.value("local_file", "") == kFolder + "/current-match-red-icon.mp4") {
      red_icon = true;
      EXPECT_TRUE(item.muted);
      EXPECT_EQ(item.transform.at("boundsType"), "OBS_BOUNDS_SCALE_INNER");
    }
  }
  EXPECT_TRUE(blue_score);
  EXPECT_TRUE(red_icon);
}

// A scene of the same name is replaced; an input that already exists in another
// scene is placed, not made twice.
TEST(ObsSetupScenes, MakesTheScenesInARunningObs) {
  const std::vector<ObsSetupScene> scenes = zentrel_scenes();
  FakeObsServer server;
  server.scenes["Zentrel – Schedule"] = {{7, "Old schedule"}};
  server.scenes["Operator scene"] = {};
  const ObsSetupItem& first = scenes[0].items.front();
  // The first item's input exists before the setup starts. It accounts for the single
  // CreateSceneItem request expected below.
  server.inputs = {{first.input_name, first.input_kind, first.input_settings}};
  ASSERT_TRUE(server.listen());
  ObsClient client({});
  client.configure({true, server.address(), ""});
  ASSERT_TRUE(QTest::qWaitFor([&] { return client.ready(); }, 5000));

  // Empty until the callback runs, which keeps "no answer yet" apart from the empty string that
  // means success.
  std::optional<std::string> failure;
  set_up_obs_scenes(client, scenes, [&](const std::string& result) { failure = result; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return failure.has_value(); }, 10000));
  EXPECT_EQ(*failure, "");

  ASSERT_EQ(server.of_type("RemoveScene").size(), 1u);
  EXPECT_EQ(server.of_type("RemoveScene")[0].data.at("sceneName"), "Zentrel – Schedule");
  EXPECT_EQ(server.of_type("CreateScene").size(), 3u);
  EXPECT_EQ(server.of_type("CreateSceneItem").size(), 1u);
  std::size_t items = 0;
  for (const ObsSetupScene& scene : scenes) {
    ASSERT_EQ(server.scenes[scene.name].size(), scene.items.size()) << scene.name;
    items += scene.items.size();
  }
  // One transform is sent per placed item, including the item whose input already existed.
  EXPECT_EQ(server.of_type("SetSceneItemTransform").size(), items);
  EXPECT_TRUE(server.scenes.count("Operator scene"));
}

TEST(ObsSetupScenes, StopsAtTheFirstRefusalAndSaysWhy) {
  FakeObsServer server;
  // The first item's input is created before its transform is refused, so exactly one CreateInput
  // shows that the setup went no further.
  server.refused_types = {"SetSceneItemTransform"};
  ASSERT_TRUE(server.listen());
  ObsClient client({});
  client.configure({true, server.address(), ""});
  ASSERT_TRUE(QTest::qWaitFor([&] { return client.ready(); }, 5000));

  std::optional<std::string> failure;
  set_up_obs_scenes(client, zentrel_scenes(), [&](const std::string& result) { failure = result; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return failure.has_value(); }, 10000));
  EXPECT_EQ(*failure, "OBS refused SetSceneItemTransform: No source was found.");
  EXPECT_EQ(server.of_type("CreateInput").size(), 1u);

  client.configure({false, server.address(), ""});
  // Clears the earlier refusal, which would otherwise satisfy the check below.
  failure.reset();
  set_up_obs_scenes(client, zentrel_scenes(), [&](const std::string& result) { failure = result; });
  // No event loop runs in between: without a connection the callback is called before
  // set_up_obs_scenes returns.
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(*failure, "OBS is not connected");
}

}  // namespace
