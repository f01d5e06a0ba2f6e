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
// other. Every scene is first built whole under a temporary name, each source
// created (or, when OBS has an input of that name, that input placed) and moved
// into place; only then does each take the place of the scene of its name,
// which steps aside, hands over the program (and preview) scene when it was on
// air, and is removed. Should anything fail before that, the scenes built so far
// are removed and OBS keeps the scenes it had. `done` gets "" on success, else
// what OBS refused. Runs on the client's thread.
void set_up_obs_scenes(ObsClient& client, std::vector<ObsSetupScene> scenes,
                       std::function<void(const std::string& failure)> done);
