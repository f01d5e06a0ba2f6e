#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/json.h"

class ObsClient;

// One source of a Zentrel scene, as the exported scene collection places it.
struct ObsSetupItem {
  std::string input_name;
  std::string input_kind;  // the versioned kind, e.g. "text_ft2_source_v2"
  Json input_settings;
  bool muted = false;
  Json transform;  // SetSceneItemTransform's sceneItemTransform
};

struct ObsSetupScene {
  std::string name;
  std::vector<ObsSetupItem> items;
};

// The scenes of an exported scene collection (obs_scene_collection), in its
// scene order, as requests to a running OBS would make them.
std::vector<ObsSetupScene> obs_setup_scenes(const std::string& collection_text);

// Makes `scenes` in the OBS that `client` is connected to, one request after the
// other: a scene of the same name is removed first, each source is created (or,
// when an input of that name exists elsewhere, that input is placed) and moved
// into place. `done` gets "" on success, else what OBS refused. Runs on the
// client's thread.
void set_up_obs_scenes(ObsClient& client, std::vector<ObsSetupScene> scenes,
                       std::function<void(const std::string& failure)> done);
