/*
 * Reads an exported scene collection into plain scene data and builds those scenes in a running
 * OBS. The building is a queue of steps, each sending a request and starting the next step from
 * its reply, so no two requests are under way together. The first step asks for the scene list and
 * puts removals at the front of the queue; creating, placing and muting follow scene by scene. The
 * first refusal that isn't tolerated empties the queue and reports the failure.
 */
#include "obs/obs_scene_setup.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>

#include "obs/obs_client.h"

namespace {

constexpr int resource_already_exists = 601;

const char* bounds_type_name(int type) {
  static const char* const names[] = {"OBS_BOUNDS_NONE",          "OBS_BOUNDS_STRETCH",        "OBS_BOUNDS_SCALE_INNER",
                                      "OBS_BOUNDS_SCALE_OUTER",   "OBS_BOUNDS_SCALE_TO_WIDTH", "OBS_BOUNDS_SCALE_TO_HEIGHT",
                                      "OBS_BOUNDS_MAX_ONLY"};
  // The collection stores the type as a number that serves as the index here, so the order of the
  // names matters. A number outside 0 to 6 gives no bounds.
  return type >= 0 && type < 7 ? names[type] : names[0];
}

// Translates the collection's names for a placement into those of SetSceneItemTransform, with a
// default for each missing value. Bounds are raised to at least 1, so a stored width of 0 is sent
// as 1.
Json transform_of(const Json& item) {
  const Json pos = item.value("pos", Json::object());
  const Json scale = item.value("scale", Json::object());
  const Json bounds = item.value("bounds", Json::object());
  return Json{{"positionX", pos.value("x", 0.0)},
              {"positionY", pos.value("y", 0.0)},
              {"scaleX", scale.value("x", 1.0)},
              {"scaleY", scale.value("y", 1.0)},
              {"alignment", item.value("align", 5)},
              {"boundsType", bounds_type_name(item.value("bounds_type", 0))},
              {"boundsAlignment", item.value("bounds_align", 0)},
              {"boundsWidth", std::max(1.0, bounds.value("x", 1.0))},
              {"boundsHeight", std::max(1.0, bounds.value("y", 1.0))}};
}

// A reply without a status counts as refused.
bool succeeded(const Json& reply) { return reply.value("requestStatus", Json::object()).value("result", false); }
int status_code(const Json& reply) { return reply.value("requestStatus", Json::object()).value("code", 0); }

// Adds OBS's own comment when there is one, as in "OBS refused CreateScene: <comment>".
std::string refusal(const std::string& what, const Json& reply) {
  const std::string comment = reply.value("requestStatus", Json::object()).value("comment", std::string());
  return what + (comment.empty() ? std::string() : ": " + comment);
}

// The steps run one after the other; each ends by calling next() or fail().
class SetupRun : public std::enable_shared_from_this<SetupRun> {
 public:
  SetupRun(ObsClient& client, std::function<void(const std::string&)> done) : client_(client), done_(std::move(done)) {}

  void add(std::function<void(std::shared_ptr<SetupRun>)> step) { steps_.push_back(std::move(step)); }
  // Puts a step ahead of all that wait, so it runs as soon as the current step calls next().
  void add_first(std::function<void(std::shared_ptr<SetupRun>)> step) { steps_.push_front(std::move(step)); }

  void next() {
    if (steps_.empty()) {
      finish("");
      return;
    }
    // Taken out of the queue before it runs, because the step may add to the queue or clear it
    // through fail(), which would otherwise destroy the function while it runs.
    auto step = std::move(steps_.front());
    steps_.pop_front();
    step(shared_from_this());
  }
  void fail(const std::string& failure) {
    steps_.clear();
    finish(failure);
  }
  // Sends one request; a refusal ends the run unless `tolerate` takes it.
  void request(const std::string& type, const Json& data, std::function<void(const Json&)> then,
               std::function<bool(const Json&)> tolerate = {}) {
    // The reply callback holds the run, which is what keeps it alive between steps once
    // set_up_obs_scenes has returned.
    auto self = shared_from_this();
    const bool sent = client_.send_request(type, data, [self, type, then, tolerate](const Json& reply) {
      // A tolerated refusal reaches `then` as well, so a caller that passes `tolerate` has to
      // check there which of the two it got.
      if (succeeded(reply) || (tolerate && tolerate(reply))) {
        then(reply);
      } else {
        self->fail(refusal("OBS refused " + type, reply));
      }
    });
    // When nothing was sent the callback won't run, so the run has to end here. `done` may
    // therefore be called before set_up_obs_scenes returns.
    if (!sent) fail("OBS is not connected");
  }

  std::map<std::string, long long> item_ids;  // by input name, of the scene being made

 private:
  void finish(const std::string& failure) {
    // `done` is moved out and emptied before the call, so it runs at most once, even if it leads
    // back here.
    if (!done_) return;
    auto done = std::move(done_);
    done_ = nullptr;
    done(failure);
  }

  ObsClient& client_;
  std::function<void(const std::string&)> done_;
  std::deque<std::function<void(std::shared_ptr<SetupRun>)>> steps_;
};

}  // namespace

// Throws when the text is no valid JSON or lacks a required key, and when a scene or item names a
// source that isn't in the list.
std::vector<ObsSetupScene> obs_setup_scenes(const std::string& collection_text) {
  const Json collection = Json::parse(collection_text);
  // The pointers lead into `collection`, so it must stay unchanged while they are used.
  std::map<std::string, const Json*> sources;
  for (const Json& source : collection.at("sources")) sources[source.at("name").get<std::string>()] = &source;
  std::vector<ObsSetupScene> scenes;
  for (const Json& entry : collection.at("scene_order")) {
    const std::string name = entry.at("name").get<std::string>();
    // A scene is itself an entry among the sources; "scene_order" gives only its name.
    const Json& scene = *sources.at(name);
    ObsSetupScene made{name, {}};
    for (const Json& item : scene.at("settings").at("items")) {
      const Json& source = *sources.at(item.at("name").get<std::string>());
      made.items.push_back({source.at("name").get<std::string>(), source.at("versioned_id").get<std::string>(),
                            source.at("settings"), source.value("muted", false), transform_of(item)});
    }
    scenes.push_back(std::move(made));
  }
  return scenes;
}

void set_up_obs_scenes(ObsClient& client, std::vector<ObsSetupScene> scenes,
                       std::function<void(const std::string& failure)> done) {
  auto run = std::make_shared<SetupRun>(client, std::move(done));
  // Steps get the run as an argument instead of capturing it: a run that owned steps holding it
  // would never be freed.
  run->add([scenes](std::shared_ptr<SetupRun> self) {
    self->request("GetSceneList", Json::object(), [self, scenes](const Json& reply) {
      std::vector<std::string> existing;
      for (const Json& scene : reply.value("responseData", Json::object()).value("scenes", Json::array())) {
        existing.push_back(scene.value("sceneName", std::string()));
      }
      // Removing first frees the names of the sources those scenes alone held.
      for (const ObsSetupScene& scene : scenes) {
        if (std::find(existing.begin(), existing.end(), scene.name) == existing.end()) continue;
        // Only scenes that OBS already has are removed. The removals land ahead of every
        // CreateScene step, in reverse order: with A and B both there, B goes first, then A.
        self->add_first([name = scene.name](std::shared_ptr<SetupRun> step) {
          step->request("RemoveScene", {{"sceneName", name}}, [step](const Json&) { step->next(); });
        });
      }
      self->next();
    });
  });
  for (const ObsSetupScene& scene : scenes) {
    run->add([name = scene.name](std::shared_ptr<SetupRun> self) {
      self->item_ids.clear();
      self->request("CreateScene", {{"sceneName", name}}, [self](const Json&) { self->next(); });
    });
    for (const ObsSetupItem& item : scene.items) {
      run->add([scene_name = scene.name, item](std::shared_ptr<SetupRun> self) {
        // Serves the replies of both CreateInput and CreateSceneItem, since each carries the new
        // "sceneItemId" that the transform needs.
        const auto place = [self, scene_name, item](const Json& reply) {
          const long long id = reply.value("responseData", Json::object()).value("sceneItemId", 0LL);
          const auto transformed = [self, item](const Json&) {
            // Muting is asked for only when the collection says so; otherwise the step ends with
            // the transform.
            if (!item.muted) {
              self->next();
              return;
            }
            self->request("SetInputMute", {{"inputName", item.input_name}, {"inputMuted", true}},
                          [self](const Json&) { self->next(); });
          };
          self->request("SetSceneItemTransform",
                        {{"sceneName", scene_name}, {"sceneItemId", id}, {"sceneItemTransform", item.transform}},
                        transformed);
        };
        // CreateInput makes the input and puts it in the scene in one go. If the name is taken,
        // the tolerated refusal leads to CreateSceneItem, which places the existing input with the
        // settings it has. Any other refusal ends the run.
        self->request(
            "CreateInput",
            {{"sceneName", scene_name},
             {"inputName", item.input_name},
             {"inputKind", item.input_kind},
             {"inputSettings", item.input_settings},
             {"sceneItemEnabled", true}},
            [self, scene_name, item, place](const Json& reply) {
              if (succeeded(reply)) {
                place(reply);
                return;
              }
              // An input of that name lives in another scene: place it here too.
              self->request("CreateSceneItem", {{"sceneName", scene_name}, {"sourceName", item.input_name}}, place);
            },
            [](const Json& reply) { return status_code(reply) == resource_already_exists; });
      });
    }
  }
  // Starts the first step; the others follow from OBS's replies, after this function has returned.
  run->next();
}
