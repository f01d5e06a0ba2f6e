#include "obs/obs_scene_setup.h"

#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <set>

#include "obs/obs_client.h"
#include "obs/obs_text_field.h"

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

// OBS 29 keeps the name of a source it removed taken for a moment (refused 4
// times in 5 at once, always free 250 ms later): a name that may have just been
// freed is asked for again, for at most 5 s.
constexpr auto name_retry_pause = std::chrono::milliseconds(250);
constexpr int name_tries = 20;

// The steps run one after the other; each ends by calling next() or fail().
class SetupRun : public std::enable_shared_from_this<SetupRun> {
 public:
  using Step = std::function<void(std::shared_ptr<SetupRun>)>;

  SetupRun(ObsClient& client, std::function<void(const std::string&)> done) : client_(client), done_(std::move(done)) {}

  void add(Step step) { steps_.push_back(std::move(step)); }

  void next() {
    if (steps_.empty()) {
      finish("");
      return;
    }
    auto step = std::move(steps_.front());
    steps_.pop_front();
    step(shared_from_this());
  }
  // The scenes built so far and not yet in place go again, so OBS keeps the
  // scenes it had.
  void fail(const std::string& failure) {
    steps_.clear();
    for (const std::string& scene : unplaced) client_.send_request("RemoveScene", {{"sceneName", scene}});
    unplaced.clear();
    finish(failure);
  }
  // Sends one request; a refusal ends the run unless `tolerate` takes it.
  void request(const std::string& type, const Json& data, std::function<void(const Json&)> then,
               std::function<bool(const Json&)> tolerate = {}) {
    auto self = shared_from_this();
    const bool sent = client_.send_request(type, data, [self, type, then, tolerate](const Json& reply) {
      if (succeeded(reply) || (tolerate && tolerate(reply))) {
        then(reply);
      } else {
        self->fail(refusal("OBS refused " + type, reply));
      }
    });
    if (!sent) fail("OBS is not connected");
  }
  // A request that makes a source named in it: while OBS says the name is
  // taken, it is asked again after a pause. `refused` gets the last refusal.
  void request_name(const std::string& type, const Json& data, std::function<void(const Json&)> then,
                    std::function<void(const Json&)> refused = {}, int tries_left = name_tries) {
    auto self = shared_from_this();
    request(type, data, [self, type, data, then, refused, tries_left](const Json& reply) {
      if (succeeded(reply)) {
        then(reply);
      } else if (tries_left > 1) {
        QTimer::singleShot(name_retry_pause, &self->client_, [self, type, data, then, refused, tries_left] {
          self->request_name(type, data, then, refused, tries_left - 1);
        });
      } else if (refused) {
        refused(reply);
      } else {
        self->fail(refusal("OBS refused " + type, reply));
      }
    }, [](const Json& reply) { return status_code(reply) == resource_already_exists; });
  }
  // Sends a request whose answer changes nothing (best effort on the way out).
  void send_only(const std::string& type, const Json& data) { client_.send_request(type, data); }

  std::set<std::string> scenes;  // the scene names OBS had
  std::set<std::string> inputs;  // the input names OBS had, and those made since
  std::string program_scene, preview_scene;
  std::vector<std::string> unplaced;  // built under a temporary name, not yet in place
  // A request whose connection ends gets no answer: the run ends with it. The
  // watch holds the run until it ends.
  QMetaObject::Connection connection_watch;

 private:
  void finish(const std::string& failure) {
    if (!done_) return;
    QObject::disconnect(connection_watch);
    auto done = std::move(done_);
    done_ = nullptr;
    done(failure);
  }

  ObsClient& client_;
  std::function<void(const std::string&)> done_;
  std::deque<Step> steps_;
};

// Sources of a removed scene keep their names taken for a while, so every name
// Zentrel makes on the way is one no source ever had.
std::string run_token() { return QUuid::createUuid().toString(QUuid::Id128).left(6).toStdString(); }

// Fills the scene `scene_name` with `item`: an input OBS has is placed as it is
// (so it lives on when the old scene goes, and keeps the operator's filters),
// another is made.
void add_item(SetupRun& run, const std::string& scene_name, const ObsSetupItem& item) {
  run.add([scene_name, item](std::shared_ptr<SetupRun> self) {
    const auto place = [self, scene_name, item](const Json& reply) {
      self->inputs.insert(item.input_name);
      const long long id = reply.value("responseData", Json::object()).value("sceneItemId", 0LL);
      const auto transformed = [self, item](const Json&) {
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
    if (self->inputs.count(item.input_name)) {
      self->request("CreateSceneItem", {{"sceneName", scene_name}, {"sourceName", item.input_name}}, place);
      return;
    }
    self->request_name("CreateInput",
                       {{"sceneName", scene_name},
                        {"inputName", item.input_name},
                        {"inputKind", item.input_kind},
                        {"inputSettings", item.input_settings},
                        {"sceneItemEnabled", true}},
                       place);
  });
}

// Puts the scene built as `built` in place of `name`: the old scene steps aside
// under a name of its own, the new one takes the name, goes on air where the
// old one was, and only then the old one goes.
void add_swap(SetupRun& run, const std::string& name, const std::string& built, const std::string& aside) {
  run.add([name, built, aside](std::shared_ptr<SetupRun> self) {
    const auto placed = [self, name, built, aside](const Json&) {
      self->unplaced.erase(std::remove(self->unplaced.begin(), self->unplaced.end(), built), self->unplaced.end());
      if (!self->scenes.count(name)) {
        self->next();
        return;
      }
      const auto remove_old = [self, aside](const Json&) {
        self->request("RemoveScene", {{"sceneName", aside}}, [self](const Json&) { self->next(); });
      };
      const auto on_air = [self, name, remove_old](const Json& reply) {
        if (self->preview_scene == name) {  // named in studio mode only
          self->request("SetCurrentPreviewScene", {{"sceneName", name}}, remove_old);
        } else {
          remove_old(reply);
        }
      };
      if (self->program_scene == name) {
        self->request("SetCurrentProgramScene", {{"sceneName", name}}, on_air);
      } else {
        on_air(Json::object());
      }
    };
    const auto take_name = [self, name, built, aside, placed](const Json&) {
      self->request_name("SetSceneName", {{"sceneName", built}, {"newSceneName", name}}, placed,
                         [self, name, built, aside](const Json& reply) {
                           if (self->scenes.count(name)) self->send_only("SetSceneName", {{"sceneName", aside}, {"newSceneName", name}});
                           self->fail(refusal("OBS refused SetSceneName", reply));
                         });
    };
    if (self->scenes.count(name)) {
      self->request("SetSceneName", {{"sceneName", name}, {"newSceneName", aside}}, take_name);
    } else {
      take_name(Json::object());
    }
  });
}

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
  run->connection_watch = QObject::connect(&client, &ObsClient::ready_changed, &client, [run](bool ready) {
    if (!ready) run->fail("The connection to OBS ended before the scenes were set up");
  });
  run->add([](std::shared_ptr<SetupRun> self) {
    self->request("GetSceneList", Json::object(), [self](const Json& reply) {
      const Json data = reply.value("responseData", Json::object());
      for (const Json& scene : data.value("scenes", Json::array())) self->scenes.insert(text_field(scene, "sceneName"));
      self->program_scene = text_field(data, "currentProgramSceneName");
      self->preview_scene = text_field(data, "currentPreviewSceneName");
      self->next();
    });
  });
  run->add([](std::shared_ptr<SetupRun> self) {
    self->request("GetInputList", Json::object(), [self](const Json& reply) {
      for (const Json& input : reply.value("responseData", Json::object()).value("inputs", Json::array())) {
        self->inputs.insert(text_field(input, "inputName"));
      }
      self->next();
    });
  });
  // Every new scene is built whole before any scene OBS has is touched.
  const std::string token = run_token();
  for (const ObsSetupScene& scene : scenes) {
    const std::string built = scene.name + " (new " + token + ")";
    run->add([built](std::shared_ptr<SetupRun> self) {
      self->request_name("CreateScene", {{"sceneName", built}}, [self, built](const Json&) {
        self->unplaced.push_back(built);
        self->next();
      });
    });
    for (const ObsSetupItem& item : scene.items) add_item(*run, built, item);
  }
  for (const ObsSetupScene& scene : scenes) {
    add_swap(*run, scene.name, scene.name + " (new " + token + ")", scene.name + " (old " + token + ")");
  }
  run->next();
}
