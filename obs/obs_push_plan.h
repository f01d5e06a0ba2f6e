#pragma once

#include <string>
#include <vector>

#include "engine/json.h"
#include "obs/obs_input_map.h"
#include "stream/label_pass.h"

// One source placed in a scene.
struct ObsSceneItem {
  std::string scene;
  long long id = 0;
  std::string source;
  bool enabled = true;
};

// The requests of one RequestBatch that make OBS show what a label pass wrote,
// each {"requestType", "requestData"}. Files in the pass's order (the current
// match first); every input showing a replaced file gets, by its role:
//  - Image: its "file" set again; the Image source reloads on every update.
//  - Text (FreeType 2): its update reloads the file only when a setting that
//    matters to it changed, so "log_lines" alternates between 6 and 7 (it only
//    counts in chat-log mode, which the label sources leave off). A source in
//    chat-log mode gets its "text_file" spelled the other way ("<folder>/./<name>"
//    and back) instead. Either way one key takes one of two values: nothing
//    piles up in OBS's saved settings.
//  - Text (GDI+, Windows): its "file" set again; its update reads the file
//    anew whenever it reads from a file, whatever changed, so its saved settings
//    stay as they were.
//  - Text of other kinds: nothing; OBS notices the file itself.
//  - Media: its "local_file" set again (the source opens the file anew), then
//    restarted.
// Then, in every scene that holds an Image source and a Media source for the same
// picture label (".png" and ".mp4" beside each other), the one matching the
// pass's picture is shown and the other hidden.
//
// `inputs` takes the settings sent, `items` the visibility asked for, so the next
// plan starts from them.
Json plan_push(const LabelPassFiles& files, ObsInputMap& inputs, std::vector<ObsSceneItem>& items);

// Only the picture switching of plan_push (after connecting, for the last pass).
Json plan_picture_switches(const std::vector<std::string>& pictures, const ObsInputMap& inputs,
                           std::vector<ObsSceneItem>& items);
