/*
 * Feeds hand-built maps of OBS inputs and lists of replaced label files to the planners, and
 * checks the JSON requests they return, with no OBS running. plan_push covers inputs whose file
 * was rewritten; plan_picture_switches covers scene items whose image or video must be shown or
 * hidden. Both depend on state carried from one call to the next: the repeated-pass tests hand the
 * same inputs or items back in, and expect the next plan to follow from the last one.
 */
#include "obs/obs_push_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kFolder = "/labels/";

// Flattens each request to "type target" so that order and kind can be compared in one go.
// Requests without an inputName are listed by scene item id, as in "SetSceneItemEnabled 1".
std::vector<std::string> types_and_inputs(const Json& requests) {
  std::vector<std::string> listed;
  for (const Json& request : requests) {
    const Json& data = request.at("requestData");
    listed.push_back(request.at("requestType").get<std::string>() + " " +
                     data.value("inputName", std::to_string(data.value("sceneItemId", 0LL))));
  }
  return listed;
}

// Two inputs share the blue score file, one under "text_file" and one under "file", so a single
// replaced file has to reach both. Nothing in these tests replaces the red score file, so a
// request for "Red score" would break the expected lists.
ObsInputMap label_inputs() {
  ObsInputMap map;
  map.set_input("Blue score", "text_ft2_source_v2", {{"from_file", true}, {"text_file", kFolder + "current-match-blue-score.txt"}});
  map.set_input("Schedule", "text_ft2_source_v2",
                {{"from_file", true}, {"chatlog_mode", true}, {"log_lines", 4}, {"text_file", kFolder + "schedule-teams.txt"}});
  map.set_input("Blue icon", "image_source", {{"file", kFolder + "current-match-blue-icon.png"}});
  map.set_input("Blue hero", "ffmpeg_source", {{"local_file", kFolder + "current-match-blue-hero.mp4"}});
  map.set_input("Windows text", "text_gdiplus_v2", {{"read_from_file", true}, {"file", kFolder + "current-match-blue-score.txt"}});
  map.set_input("Red score", "text_ft2_source_v2", {{"from_file", true}, {"text_file", kFolder + "current-match-red-score.txt"}});
  return map;
}

// Only inputs of replaced files, in the pass's order (the current match first),
// one kind of request per kind of source.
TEST(ObsPushPlan, AsksEachInputOfAReplacedFileToShowItInThePassOrder) {
  ObsInputMap inputs = label_inputs();
  std::vector<ObsSceneItem> items;
  LabelPassFiles files;
  files.replaced = {kFolder + "current-match-blue-score.txt", kFolder + "current-match-blue-icon.png",
                    kFolder + "current-match-blue-hero.mp4", kFolder + "schedule-teams.txt"};
  const Json requests = plan_push(files, inputs, items);

  EXPECT_EQ(types_and_inputs(requests),
            (std::vector<std::string>{"SetInputSettings Blue score", "SetInputSettings Windows text",
                                      "SetInputSettings Blue icon", "SetInputSettings Blue hero",
                                      "TriggerMediaInputAction Blue hero", "SetInputSettings Schedule"}));
  // "Blue score" is not in chat-log mode, so its line count can change without altering the
  // picture. The path stays out of the request.
  EXPECT_EQ(requests[0]["requestData"]["inputSettings"], (Json{{"log_lines", 7}}));
  // With overlay set, OBS merges this one key into the saved settings. Without it the input would
  // go back to its defaults first and lose its file path.
  EXPECT_EQ(requests[0]["requestData"]["overlay"], true);
  // GDI+ reads its file on every update: its own "file" again changes nothing it saves.
  EXPECT_EQ(requests[1]["requestData"]["inputSettings"], (Json{{"file", kFolder + "current-match-blue-score.txt"}}));
  EXPECT_EQ(requests[1]["requestData"]["overlay"], true);
  EXPECT_EQ(requests[2]["requestData"]["inputSettings"], (Json{{"file", kFolder + "current-match-blue-icon.png"}}));
  EXPECT_EQ(requests[3]["requestData"]["inputSettings"], (Json{{"local_file", kFolder + "current-match-blue-hero.mp4"}}));
  // The hero's path is the same as before, so a second request restarts playback.
  EXPECT_EQ(requests[4]["requestData"]["mediaAction"], "OBS_WEBSOCKET_MEDIA_INPUT_ACTION_RESTART");
  // In chat-log mode the line count shows, so the path is spelled the other way.
  EXPECT_EQ(requests[5]["requestData"]["inputSettings"], (Json{{"text_file", kFolder + "./schedule-teams.txt"}}));
}

// The text mechanisms flip one setting between two values, pass after pass, so
// nothing piles up in OBS's saved settings and the input keeps reading its file.
TEST(ObsPushPlan, TextSettingsAlternateBetweenTwoValues) {
  // One map serves all four passes; a fresh one per pass would start the alternation over each
  // time.
  ObsInputMap inputs = label_inputs();
  std::vector<ObsSceneItem> items;
  LabelPassFiles files;
  files.replaced = {kFolder + "current-match-blue-score.txt", kFolder + "schedule-teams.txt"};
  std::vector<Json> sent;
  for (int pass = 0; pass < 4; ++pass) {
    const Json requests = plan_push(files, inputs, items);
    // Three requests: "Blue score", "Windows text" and "Schedule", in that order. The fixed
    // indexes below rely on it, hence an assertion that stops the test.
    ASSERT_EQ(requests.size(), 3u) << "pass " << pass;
    sent.push_back(requests[0]["requestData"]["inputSettings"]["log_lines"]);
    EXPECT_EQ(requests[1]["requestData"]["inputSettings"]["file"], kFolder + "current-match-blue-score.txt") << "pass " << pass;
    sent.push_back(requests[2]["requestData"]["inputSettings"]["text_file"]);
  }
  // Each pass adds two entries, the line count and then the schedule path: 7 with "./", 6 with the
  // plain path, then the same again.
  EXPECT_EQ(sent, (std::vector<Json>{7, kFolder + "./schedule-teams.txt", 6, kFolder + "schedule-teams.txt", 7,
                                     kFolder + "./schedule-teams.txt", 6, kFolder + "schedule-teams.txt"}));
  // After the path has changed spelling four times, a lookup by the plain path still finds the
  // schedule input, and finds it once.
  EXPECT_EQ(inputs.inputs_showing(kFolder + "schedule-teams.txt").size(), 1u);
}

// The blue side has an image and a video input whose files differ in extension alone; the red side
// has just an image, so there is nothing to swap it with.
ObsInputMap picture_pair_inputs() {
  ObsInputMap map;
  map.set_input("Blue icon", "image_source", {{"file", kFolder + "current-match-blue-icon.png"}});
  map.set_input("Blue icon video", "ffmpeg_source", {{"local_file", kFolder + "current-match-blue-icon.mp4"}});
  map.set_input("Red icon", "image_source", {{"file", kFolder + "current-match-red-icon.png"}});
  return map;
}

// The scene shows the kind of picture the pass wrote for the side, and only
// asks when the visibility has to change.
TEST(ObsPushPlan, ShowsTheImageOrTheMediaSourceThatMatchesTheTeamOnAir) {
  const ObsInputMap inputs = picture_pair_inputs();
  // Both blue items start visible, so the first plan has one of them to hide and none to show.
  std::vector<ObsSceneItem> items = {{"Scoreboard", 1, "Blue icon", true},
                                     {"Scoreboard", 2, "Blue icon video", true},
                                     {"Scoreboard", 3, "Red icon", true},
                                     {"Other", 4, "Blue icon", true}};  // no pair in this scene
  const std::vector<std::string> video = {kFolder + "current-match-blue-icon.mp4", kFolder + "current-match-red-icon.png"};
  const std::vector<std::string> picture = {kFolder + "current-match-blue-icon.png", kFolder + "current-match-red-icon.png"};

  Json requests = plan_picture_switches(video, inputs, items);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["requestData"], (Json{{"sceneName", "Scoreboard"}, {"sceneItemId", 1}, {"sceneItemEnabled", false}}));

  // The same files again ask for nothing, because the first call left the new visibility in items.
  EXPECT_TRUE(plan_picture_switches(video, inputs, items).empty());

  // Back to the picture, both blue items are now wrong: item 1 was hidden and item 2 shown, so
  // each needs a request.
  requests = plan_picture_switches(picture, inputs, items);
  EXPECT_EQ(types_and_inputs(requests), (std::vector<std::string>{"SetSceneItemEnabled 1", "SetSceneItemEnabled 2"}));
  EXPECT_EQ(requests[0]["requestData"]["sceneItemEnabled"], true);
  EXPECT_EQ(requests[1]["requestData"]["sceneItemEnabled"], false);
  // Index 3 is item 4 in "Other". It has no video beside it, so hiding it during the video pass
  // would have left that scene with no icon.
  EXPECT_TRUE(items[3].enabled);
}

}  // namespace
