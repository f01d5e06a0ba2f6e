/*
 * Turns the result of a label pass into the requests that make OBS show it. Each input showing a
 * replaced file gets a settings change that makes it read the file again, and where a scene holds
 * both an image and a video of one picture, the current one is shown and the other hidden. The
 * input map and scene items passed in are updated while planning, as if OBS had already done it,
 * so the next plan starts from there.
 */
#include "obs/obs_push_plan.h"

#include <map>
#include <optional>
#include <set>
#include <string_view>

namespace {

// Assumed when the settings give no log_lines, and one of the two values reload_settings()
// switches between.
constexpr int log_lines_default = 6;

Json request(const char* type, Json data) { return Json{{"requestType", type}, {"requestData", std::move(data)}}; }

bool is_freetype(const ObsInput& input) { return input.kind.find("text_ft2") != std::string::npos; }

bool chat_log_mode(const ObsInput& input) {
  const auto mode = input.settings.find("chatlog_mode");
  return mode != input.settings.end() && mode->is_boolean() && mode->get<bool>();
}

// "/a/b.txt" <-> "/a/./b.txt": the same file, another text.
std::string other_spelling(const std::string& file) {
  const auto slash = file.find_last_of('/');
  if (slash == std::string::npos) return "./" + file;
  // "/a/./b.txt" goes back to "/a/b.txt", so repeated pushes alternate between two texts and the
  // path does not grow. Both have the same file_key(), so the input is still found.
  if (slash >= 2 && std::string_view(file).substr(slash - 2, 3) == "/./") return file.substr(0, slash - 1) + file.substr(slash + 1);
  return file.substr(0, slash + 1) + "./" + file.substr(slash + 1);
}

int log_lines_of(const ObsInput& input) {
  const auto lines = input.settings.find("log_lines");
  return lines != input.settings.end() && lines->is_number_integer() ? lines->get<int>() : log_lines_default;
}

// The settings that make the input read its file again, or null when none do.
Json reload_settings(const ObsInput& input) {
  switch (input.role) {
    case ObsInputRole::image:
      return Json{{"file", input.file}};
    case ObsInputRole::media:
      return Json{{"local_file", input.file}};
    case ObsInputRole::text:
      if (is_gdiplus_text_kind(input.kind)) return Json{{"file", input.file}};
      if (!is_freetype(input)) return nullptr;
      // In chat log mode log_lines is left alone, and the spelling of the path changes instead.
      if (chat_log_mode(input)) return Json{{"text_file", other_spelling(input.file)}};
      // The value sent must differ from the current one to be a change: 6 becomes 7, 7 becomes 6,
      // and 12 becomes 6.
      return Json{{"log_lines", log_lines_of(input) == log_lines_default ? log_lines_default + 1 : log_lines_default}};
  }
  return nullptr;
}

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Needs a key ending in ".png" or ".mp4", which role_key has checked by then; a key under four
// characters would make the length wrap round.
std::string stem_of(const std::string& key) { return key.substr(0, key.size() - 4); }

}  // namespace

// Goes over the items twice: first to find which stems have both kinds in a scene, then to switch
// those. An image without its video in the same scene is left as it is.
Json plan_picture_switches(const std::vector<std::string>& pictures, const ObsInputMap& inputs,
                           std::vector<ObsSceneItem>& items) {
  Json requests = Json::array();
  std::set<std::string> current;
  for (const std::string& picture : pictures) current.insert(ObsInputMap::file_key(picture));

  // Per scene and picture stem: whether it holds the Image (.png) and the Media (.mp4) kind.
  struct Pair {
    bool image = false, media = false;
  };
  std::map<std::pair<std::string, std::string>, Pair> pairs;
  const auto role_key = [&](const ObsSceneItem& item) -> std::optional<std::pair<ObsInputRole, std::string>> {
    const ObsInput* input = inputs.find(item.source);
    if (!input || input->role == ObsInputRole::text) return std::nullopt;
    const std::string key = ObsInputMap::file_key(input->file);
    const bool png = ends_with(key, ".png"), mp4 = ends_with(key, ".mp4");
    // The role must fit the ending, so a media source playing a .png or an image source with a
    // .jpg takes no part.
    if ((input->role == ObsInputRole::image && !png) || (input->role == ObsInputRole::media && !mp4)) return std::nullopt;
    return std::pair{input->role, key};
  };
  for (const ObsSceneItem& item : items) {
    if (const auto found = role_key(item)) {
      Pair& pair = pairs[{item.scene, stem_of(found->second)}];
      (found->first == ObsInputRole::image ? pair.image : pair.media) = true;
    }
  }
  for (ObsSceneItem& item : items) {
    const auto found = role_key(item);
    if (!found) continue;
    const Pair& pair = pairs[{item.scene, stem_of(found->second)}];
    if (!pair.image || !pair.media) continue;
    const std::string stem = stem_of(found->second);
    const bool png_current = current.count(stem + ".png") > 0, mp4_current = current.count(stem + ".mp4") > 0;
    if (png_current == mp4_current) continue;  // this pass wrote neither (or both)
    // If the pass lists "/l/a.mp4" but not "/l/a.png", the media item of stem "/l/a" is shown and
    // the image item hidden.
    const bool show = found->first == ObsInputRole::image ? png_current : mp4_current;
    if (item.enabled == show) continue;
    // Recorded at once, so that a later plan does not ask for the same switch again.
    item.enabled = show;
    requests.push_back(request("SetSceneItemEnabled",
                               {{"sceneName", item.scene}, {"sceneItemId", item.id}, {"sceneItemEnabled", show}}));
  }
  return requests;
}

Json plan_push(const LabelPassFiles& files, ObsInputMap& inputs, std::vector<ObsSceneItem>& items) {
  Json requests = Json::array();
  std::set<std::string> pushed;
  for (const std::string& file : files.replaced) {
    // By name: merging the settings sent replaces the map's entries.
    std::vector<std::string> names;
    for (const ObsInput* input : inputs.inputs_showing(file)) names.push_back(input->name);
    for (const std::string& name : names) {
      // A file listed twice, or in two spellings, must not reload an input twice: the second
      // change of log_lines would undo the first.
      if (!pushed.insert(name).second) continue;
      const ObsInput& input = *inputs.find(name);
      // Copied now, because merge_settings() below replaces the entry and `input` no longer refers
      // to anything after it.
      const ObsInputRole role = input.role;
      Json settings = reload_settings(input);
      // Text sources that are neither GDI+ nor FreeType have no known way to reload and are passed
      // over.
      if (settings.is_null()) continue;
      // With overlay on, OBS lays these settings over the existing ones and keeps the rest.
      requests.push_back(request("SetInputSettings", {{"inputName", name}, {"inputSettings", settings}, {"overlay", true}}));
      // Lets the next push see the value just sent; otherwise it would send the same log_lines or
      // spelling again, and nothing would change.
      inputs.merge_settings(name, settings);
      if (role == ObsInputRole::media) {
        requests.push_back(request("TriggerMediaInputAction",
                                   {{"inputName", name}, {"mediaAction", "OBS_WEBSOCKET_MEDIA_INPUT_ACTION_RESTART"}}));
      }
    }
  }
  // The switches come last, so that an input has been told to reload before its item is shown.
  for (Json& switch_request : plan_picture_switches(files.pictures, inputs, items)) requests.push_back(std::move(switch_request));
  return requests;
}
