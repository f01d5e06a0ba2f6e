/*
 * Turns the exported scene collection into setup scenes and builds them in a fake OBS through a
 * real ObsClient. The first test checks the parsed scenes alone; the others fill the fake server's
 * scenes and inputs, connect, run set_up_obs_scenes and then compare the server's state and the
 * requests it logged. The setup is asynchronous and answers through a callback, so the tests keep
 * the Qt event loop turning until that answer arrives.
 */
#include "obs/obs_scene_setup.h"

#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "fake_obs_server.h"
#include "obs/obs_client.h"
#include "obs/obs_input_map.h"
#include "obs/obs_scene_collection.h"

namespace {

const std::string kFolder = "/labels";

// Goes through the exporter's own text, so the scenes tested here are the ones an export would
// hold. The red icon is named as a video label to get a media source among the items.
std::vector<ObsSetupScene> zentrel_scenes(ObsTextSource text_source = ObsTextSource::freetype2) {
  return obs_setup_scenes(obs_scene_collection(kFolder, text_source, {"current-match-red-icon"}, 2));
}

// Each platform's text source, and what the push then finds of it: every label
// text as a text reading its file, never as an image.
TEST(ObsSetupScenes, TakesTheExportedScenesSourcesAndPlaces) {
  struct Case {
    ObsTextSource text_source;
    const char* kind;
    const char* file_key;
  };
  for (const Case& test : {Case{ObsTextSource::freetype2, "text_ft2_source_v2", "text_file"},
                           Case{ObsTextSource::gdiplus, "text_gdiplus_v2", "file"}}) {
    SCOPED_TRACE(test.kind);
    const std::vector<ObsSetupScene> scenes = zentrel_scenes(test.text_source);
    ASSERT_EQ(scenes.size(), 4u);
    EXPECT_EQ(scenes[0].name, "Zentrel – Scoreboard");
    // These flags prove that the checks inside the loop ran; without them, a label missing from
    // the scene would let the test pass.
    bool blue_score = false, red_icon = false;
    ObsInputMap inputs;
    // Inputs of all four scenes go into the map, since the standings lookup at the end concerns a
    // source outside the scoreboard checked below.
    for (const ObsSetupScene& scene : scenes) {
      for (const ObsSetupItem& item : scene.items) inputs.set_input(item.input_name, item.input_kind, item.input_settings);
    }
    for (const ObsSetupItem& item : scenes[0].items) {
      if (item.input_settings.value(test.file_key, "") == kFolder + "/current-match-blue-score.txt") {
        blue_score = true;
        EXPECT_EQ(item.input_kind, test.kind);
        EXPECT_GT(item.transform.at("positionX").get<double>(), 0.0);
        // This bounds type shrinks text that is too large for its box but does not enlarge short
        // text. The icon below uses the one that scales to fit either way, keeping its
        // proportions.
        EXPECT_EQ(item.transform.at("boundsType"), "OBS_BOUNDS_MAX_ONLY");
      }
      if (item.input_settings.value("local_file", "") == kFolder + "/current-match-red-icon.mp4") {
        red_icon = true;
        EXPECT_TRUE(item.muted);
        EXPECT_EQ(item.transform.at("boundsType"), "OBS_BOUNDS_SCALE_INNER");
      }
      // The kind has to be checked as well as the key: image sources also use "file", the key that
      // GDI+ text uses.
      if (item.input_kind == test.kind && item.input_settings.contains(test.file_key)) {
        const ObsInput* input = inputs.find(item.input_name);
        ASSERT_NE(input, nullptr) << item.input_name;
        EXPECT_EQ(input->role, ObsInputRole::text) << item.input_name;
      }
    }
    EXPECT_TRUE(blue_score);
    EXPECT_TRUE(red_icon);
    EXPECT_EQ(inputs.inputs_showing(kFolder + "/standings-complete.txt").size(), 1u);
  }
}

// Prepare the server's scenes, inputs and refusals first, then call connect(), then set_up(). The
// server is declared before the client, so the client is destroyed while the server still exists.
struct ConnectedObs {
  FakeObsServer server;
  ObsClient client{{}};

  // The ASSERT macros need a void function, and a failure here leaves connect() but not the
  // calling test.
  void connect() {
    ASSERT_TRUE(server.listen());
    client.configure({true, server.address(), ""});
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.ready(); }, 5000));
  }
  // Blocks until the setup answers, for up to 20 seconds, and returns its reason for failing,
  // which is empty on success. The optional keeps "no answer yet" apart from an empty answer.
  std::string set_up(const std::vector<ObsSetupScene>& scenes) {
    std::optional<std::string> failure;
    set_up_obs_scenes(client, scenes, [&](const std::string& result) { failure = result; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return failure.has_value(); }, 20000));
    return failure.value_or("no answer");
  }
  std::vector<std::string> scene_names() const {
    std::vector<std::string> names;
    for (const auto& [name, items] : server.scenes) names.push_back(name);
    return names;
  }
};

// A scene of the same name is replaced; an input that already exists in another
// scene is placed, not made twice.
TEST(ObsSetupScenes, MakesTheScenesInARunningObs) {
  const std::vector<ObsSetupScene> scenes = zentrel_scenes();
  ConnectedObs obs;
  obs.server.scenes["Zentrel – Schedule"] = {{7, "Old schedule"}};
  obs.server.scenes["Operator scene"] = {};
  // This input is known to OBS but sits in no scene yet, so the setup has to add it with
  // CreateSceneItem; creating it again would clash with the existing name.
  const ObsSetupItem& first = scenes[0].items.front();
  obs.server.inputs = {{first.input_name, first.input_kind, first.input_settings}, {"Old schedule", "text_ft2_source_v2", {}}};
  obs.connect();

  EXPECT_EQ(obs.set_up(scenes), "");
  // Of the four new scenes, just the schedule finds an old one under its name. The operator's own
  // scene must survive, as the list of names below confirms.
  EXPECT_EQ(obs.server.of_type("RemoveScene").size(), 1u);
  EXPECT_EQ(obs.server.of_type("CreateScene").size(), 4u);
  EXPECT_EQ(obs.server.of_type("CreateSceneItem").size(), 1u);
  std::size_t items = 0;
  for (const ObsSetupScene& scene : scenes) {
    ASSERT_EQ(obs.server.scenes[scene.name].size(), scene.items.size()) << scene.name;
    items += scene.items.size();
  }
  // One transform per item placed, the reused input included.
  EXPECT_EQ(obs.server.of_type("SetSceneItemTransform").size(), items);
  // The names are in byte order: "Zentrel Break" comes first among the new ones because "B" (0x42)
  // sorts before the dash, whose first UTF-8 byte is 0xE2.
  EXPECT_EQ(obs.scene_names(), (std::vector<std::string>{"Operator scene", "Zentrel Break", "Zentrel – Schedule",
                                                         "Zentrel – Scoreboard", "Zentrel – Standings"}));
}

// OBS keeps a removed scene's name taken for a while: run twice in a row with
// the scoreboard on air, the new scenes take the old ones' places, the one on
// air stays on air, and no name is ever asked for while it is taken.
TEST(ObsSetupScenes, ReplacesTheScenesOnAirTwiceInARow) {
  const std::vector<ObsSetupScene> scenes = zentrel_scenes();
  ConnectedObs obs;
  // Keeps a removed scene's name taken for three seconds, so a second run that removed a scene and
  // asked for its name at once would be refused.
  obs.server.removed_name_hold = std::chrono::seconds(3);
  obs.connect();
  ASSERT_EQ(obs.set_up(scenes), "");
  // Set between the runs, so that the second one has to replace the scene on air.
  obs.server.program_scene = "Zentrel – Scoreboard";
  const std::size_t inputs = obs.server.inputs.size();

  ASSERT_EQ(obs.set_up(scenes), "");
  EXPECT_EQ(obs.server.program_scene, "Zentrel – Scoreboard");
  EXPECT_EQ(obs.scene_names(), (std::vector<std::string>{"Zentrel Break", "Zentrel – Schedule", "Zentrel – Scoreboard",
                                                         "Zentrel – Standings"}));
  for (const ObsSetupScene& scene : scenes) EXPECT_EQ(obs.server.scenes[scene.name].size(), scene.items.size()) << scene.name;
  EXPECT_EQ(obs.server.inputs.size(), inputs) << "the inputs of the old scenes live on in the new ones";
  // The server's log covers both runs, so this is the one switch in all: the second run moving the
  // program to the new scoreboard.
  const auto program_switches = obs.server.of_type("SetCurrentProgramScene");
  ASSERT_EQ(program_switches.size(), 1u);
  // The first run renames 4 new scenes into place. The second moves 4 old ones aside and 4 new
  // ones in, which makes 12; a retry on a held name would add to that.
  EXPECT_EQ(obs.server.of_type("SetSceneName").size(), 4u + 8u) << "one rename per scene, two per replaced one, none again";
  EXPECT_EQ(program_switches[0].data.at("sceneName"), "Zentrel – Scoreboard");
}

// Whatever fails, OBS keeps the scenes it had, and the reason is given.
TEST(ObsSetupScenes, StopsAtTheFirstRefusalAndKeepsTheScenesOBSHad) {
  ConnectedObs obs;
  obs.server.refused_types = {"SetSceneItemTransform"};
  obs.server.scenes["Zentrel – Scoreboard"] = {{7, "Old score"}};
  obs.server.inputs = {{"Old score", "text_ft2_source_v2", {}}};
  obs.server.program_scene = "Zentrel – Scoreboard";
  obs.connect();

  EXPECT_EQ(obs.set_up(zentrel_scenes()), "OBS refused SetSceneItemTransform: No source was found.");
  // The first item was created, its transform was refused, and no second input followed.
  EXPECT_EQ(obs.server.of_type("CreateInput").size(), 1u);
  // The answer may come before the half-built scene is gone, so the clean-up gets its own wait.
  EXPECT_TRUE(QTest::qWaitFor([&] { return obs.scene_names().size() == 1; }, 2000));
  EXPECT_EQ(obs.scene_names(), std::vector<std::string>{"Zentrel – Scoreboard"});
  EXPECT_EQ(obs.server.scenes["Zentrel – Scoreboard"].size(), 1u);
  EXPECT_EQ(obs.server.program_scene, "Zentrel – Scoreboard");

  // Switching the client off covers the other early end: the caller still gets a reason when there
  // is no connection to start with.
  obs.client.configure({false, obs.server.address(), ""});
  EXPECT_EQ(obs.set_up(zentrel_scenes()), "OBS is not connected");
}

TEST(ObsSetupScenes, SaysSoWhenTheConnectionEndsOnTheWay) {
  ConnectedObs obs;
  obs.connect();
  std::optional<std::string> failure;
  // Called directly because set_up() would block until the answer, leaving no moment to stop the
  // server halfway.
  set_up_obs_scenes(obs.client, zentrel_scenes(), [&](const std::string& result) { failure = result; });
  // Waits until the first scene has been asked for, so the connection drops with the work under
  // way and not before it starts.
  ASSERT_TRUE(QTest::qWaitFor([&] { return obs.server.of_type("CreateScene").size() == 1; }, 5000));
  obs.server.stop();
  // Replies still outstanding can no longer arrive, yet the callback must run; otherwise a caller
  // would wait forever.
  EXPECT_TRUE(QTest::qWaitFor([&] { return failure.has_value(); }, 5000));
  EXPECT_EQ(failure.value_or(""), "The connection to OBS ended before the scenes were set up");
}

}  // namespace
