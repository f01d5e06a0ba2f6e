#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "obs/obs_client.h"
#include "obs/obs_scene_setup.h"
#include "obs_studio_test.h"
#include "stream/label_writer.h"
#include "obs/obs_scene_collection.h"
#include "support/obs_studio_run.h"

namespace {

const char kPassword[] = "zentrel-test-password";

// The answer to one request, waited for on this thread.
Json ask(ObsClient& client, const std::string& type, const Json& data = Json::object()) {
  std::optional<Json> answer;
  if (!client.send_request(type, data, [&](const Json& reply) { answer = reply; })) return Json::object();
  QTest::qWaitFor([&] { return answer.has_value(); }, 10000);
  return answer.value_or(Json::object()).value("responseData", Json::object());
}

// A real OBS 29 keeps a removed scene's name taken for a moment: Set up OBS,
// twice in a row with the scoreboard on air, ends with the Zentrel scenes whole,
// each once, and the scoreboard still on air.
TEST(ObsStudioSetup, SetsUpTheScenesTwiceInARowWithTheScoreboardOnAir) {
  if (!obs_studio_test_runs_here("ObsStudioSetup.SetsUpTheScenesTwiceInARowWithTheScoreboardOnAir")) return;

  QTemporaryDir folder;
  const std::string root = folder.path().toStdString();
  LabelWriter writer;
  const Tournament tournament = one_match_on_stream(root, writer, 1);
  const std::string collection =
      obs_scene_collection(tournament.output_folder, ObsTextSource::freetype2, {}, tournament.matches.size());

  ObsStudioRun obs(root + "/home");
  obs.prepare(collection, kPassword);
  std::string error;
  ASSERT_TRUE(obs.start(error)) << error;
  ObsClient client({});
  client.configure({true, "ws://127.0.0.1:4455", kPassword});
  ASSERT_TRUE(QTest::qWaitFor([&] { return client.ready(); }, 30000)) << client.status().toStdString();
  ASSERT_EQ(ask(client, "GetSceneList").value("currentProgramSceneName", ""), "Zentrel – Scoreboard");

  const std::vector<ObsSetupScene> scenes = obs_setup_scenes(collection);
  for (int run = 1; run <= 2; ++run) {
    std::optional<std::string> failure;
    set_up_obs_scenes(client, scenes, [&](const std::string& result) { failure = result; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return failure.has_value(); }, 30000)) << "run " << run;
    EXPECT_EQ(*failure, "") << "run " << run;
  }

  QTest::qWait(500);  // the scenes that were replaced are gone
  const Json list = ask(client, "GetSceneList");
  EXPECT_EQ(list.value("currentProgramSceneName", ""), "Zentrel – Scoreboard");
  std::vector<std::string> names;
  for (const Json& scene : list.value("scenes", Json::array())) names.push_back(scene.value("sceneName", ""));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Zentrel – Schedule", "Zentrel – Scoreboard", "Zentrel – Standings"}));
  for (const ObsSetupScene& scene : scenes) {
    const Json items = ask(client, "GetSceneItemList", {{"sceneName", scene.name}}).value("sceneItems", Json::array());
    EXPECT_EQ(items.size(), scene.items.size()) << scene.name;
  }
}

}  // namespace
