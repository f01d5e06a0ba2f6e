/*
 * Plays the server's side of the obs-websocket exchange inside the test's own process. A new
 * connection gets a Hello at once; from then on each text message goes through on_text, which
 * accepts an Identify or passes requests to answer(). There the reply is built from the public
 * inputs and scenes, and requests that change things edit those same members, so a test can set
 * them up beforehand and inspect them afterwards. Sockets sit in clients_ from the moment they
 * connect and in identified_ only once their Identify was accepted; events and raw text go to the
 * second list alone.
 */
#include "fake_obs_server.h"

#include <QWebSocket>

#include <algorithm>

#include "obs/obs_auth.h"

namespace {

// Fixed rather than random, so a given password has the same right answer in every run. The
// authentication test in obs_client_test.cpp uses this same pair.
const char kSalt[] = "lM1GncleQOaCu9lT1yeUZhFYnqhsLLP1G5lAGo3ixaI=";
const char kChallenge[] = "+IxH4CnCiqpX1rM9scsNynZzbOe4KhDeYcTNS3PDaeY=";

void send(QWebSocket* client, int op, const Json& data) {
  client->sendTextMessage(QString::fromStdString(Json{{"op", op}, {"d", data}}.dump()));
}

// Code 100 goes with success; failures pass their own code, 600 for something not found and 601
// for a name already in use.
Json status(bool ok, int code = 100) { return Json{{"result", ok}, {"code", code}}; }

}  // namespace

FakeObsServer::FakeObsServer(std::string password)
    : password_(std::move(password)), server_("fake obs", QWebSocketServer::NonSecureMode) {
  connect(&server_, &QWebSocketServer::newConnection, this, &FakeObsServer::on_connection);
}

FakeObsServer::~FakeObsServer() { stop(); }

bool FakeObsServer::listen(quint16 port) {
  if (!server_.listen(QHostAddress::LocalHost, port)) return false;
  // With port 0 the system picks a free port, so the real number is known only now; address() is
  // of use only after this.
  port_ = server_.serverPort();
  return true;
}

void FakeObsServer::stop() {
  for (QWebSocket* client : clients_) {
    // Must come before abort(): the disconnected handler erases from clients_, which this loop is
    // walking. Cutting the link also keeps late messages from reaching on_text.
    client->disconnect(this);
    client->abort();
    client->deleteLater();
  }
  clients_.clear();
  identified_.clear();
  server_.close();
}

std::string FakeObsServer::address() const { return "ws://127.0.0.1:" + std::to_string(port_); }

bool FakeObsServer::identified() const { return !identified_.empty(); }

std::vector<FakeObsServer::Received> FakeObsServer::of_type(const std::string& type) const {
  std::vector<Received> found;
  for (const Received& request : requests) {
    if (request.type == type) found.push_back(request);
  }
  return found;
}

void FakeObsServer::send_event(const std::string& type, const Json& data) {
  for (QWebSocket* client : identified_) send(client, 5, {{"eventType", type}, {"eventIntent", 8}, {"eventData", data}});
}

void FakeObsServer::send_text(const QString& text) {
  for (QWebSocket* client : identified_) client->sendTextMessage(text);
}

// Scenes and inputs share one set of names, so a scene cannot take an input's name or the reverse.
// Held entries are not erased when they run out, only compared with the clock: with a hold of 500
// ms, a name removed at 0 ms is refused at 499 ms and free at 500 ms.
bool FakeObsServer::name_taken(const std::string& name) {
  if (scenes.count(name)) return true;
  if (std::any_of(inputs.begin(), inputs.end(), [&](const Input& each) { return each.name == name; })) return true;
  const auto held = held_names_.find(name);
  return held != held_names_.end() && held->second > std::chrono::steady_clock::now();
}

// The scene goes, and with it the inputs no other scene holds.
void FakeObsServer::remove_scene(const std::string& name) {
  const auto until = std::chrono::steady_clock::now() + removed_name_hold;
  // A copy, because the next line destroys the scene's own list while the loop below still needs
  // it.
  const std::vector<Item> items = scenes[name];
  scenes.erase(name);
  held_names_[name] = until;
  // The program scene moves to the first remaining scene in name order, or to no name when none is
  // left.
  if (program_scene == name) program_scene = scenes.empty() ? std::string() : scenes.begin()->first;
  for (const Item& item : items) {
    // The removed scene is already gone from the map, so it does not count as a holder. If A holds
    // x and y and B holds y, removing A deletes x and holds the names A and x, while y stays.
    const bool held_elsewhere = std::any_of(scenes.begin(), scenes.end(), [&](const auto& scene) {
      return std::any_of(scene.second.begin(), scene.second.end(), [&](const Item& other) { return other.source == item.source; });
    });
    if (held_elsewhere) continue;
    inputs.erase(std::remove_if(inputs.begin(), inputs.end(), [&](const Input& each) { return each.name == item.source; }),
                 inputs.end());
    held_names_[item.source] = until;
  }
}

void FakeObsServer::on_connection() {
  // Takes every waiting connection, as one signal may stand for several; nextPendingConnection
  // returns null when none is left.
  while (QWebSocket* client = server_.nextPendingConnection()) {
    ++connections;
    clients_.push_back(client);
    connect(client, &QWebSocket::textMessageReceived, this, [this, client](const QString& text) { on_text(client, text); });
    connect(client, &QWebSocket::disconnected, this, [this, client] {
      clients_.erase(std::remove(clients_.begin(), clients_.end(), client), clients_.end());
      identified_.erase(std::remove(identified_.begin(), identified_.end(), client), identified_.end());
      client->deleteLater();
    });
    Json hello{{"obsWebSocketVersion", "5.1.0"}, {"rpcVersion", 1}};
    if (!password_.empty()) hello["authentication"] = {{"challenge", kChallenge}, {"salt", kSalt}};
    send(client, 0, hello);
  }
}

void FakeObsServer::on_text(QWebSocket* client, const QString& text) {
  const Json message = Json::parse(text.toStdString());
  const int op = message.at("op").get<int>();
  const Json& data = message.at("d");
  if (op == 1) {
    // Recorded before the password check, so a test can also look at an Identify that is turned
    // away.
    identifies.push_back(data);
    // A missing authentication field is compared as an empty answer.
    if (!password_.empty() && data.value("authentication", std::string()) != obs_authentication(password_, kSalt, kChallenge)) {
      client->close(QWebSocketProtocol::CloseCode(4009), "Authentication failed.");
      return;
    }
    identified_.push_back(client);
    send(client, 2, {{"negotiatedRpcVersion", 1}});
  } else if (!answers_requests) {
    // Identify was handled above, so the client still gets its Identified. Later messages are
    // dropped here before they are recorded or counted.
    return;
  } else if (op == 6) {
    const std::string type = data.at("requestType").get<std::string>();
    const Json request_data = data.value("requestData", Json::object());
    requests.push_back({type, request_data, 0});
    Json reply = answer(type, request_data);
    reply["requestType"] = type;
    reply["requestId"] = data.at("requestId");
    send(client, 7, reply);
  } else if (op == 8) {
    // Counted before the loop, so the first batch is number 1 and 0 stays free to mean a single
    // request.
    ++batches;
    Json results = Json::array();
    for (const Json& request : data.at("requests")) {
      const std::string type = request.at("requestType").get<std::string>();
      const Json request_data = request.value("requestData", Json::object());
      requests.push_back({type, request_data, batches});
      // Requests run in order, each on the state the one before left, and a failed one does not
      // stop the rest. Only the batch as a whole carries a requestId.
      Json result = answer(type, request_data);
      result["requestType"] = type;
      results.push_back(std::move(result));
    }
    send(client, 9, {{"requestId", data.at("requestId")}, {"results", results}});
  }
}

// Queries return their data directly; most changes fall through to the plain success at the end.
// So does a type with no branch here, such as TriggerMediaInputAction: it is recorded and succeeds
// but changes nothing.
Json FakeObsServer::answer(const std::string& type, const Json& data) {
  // Checked first, so a refused request leaves inputs and scenes untouched.
  if (std::find(refused_types.begin(), refused_types.end(), type) != refused_types.end()) {
    return {{"requestStatus", {{"result", false}, {"code", 600}, {"comment", "No source was found."}}}};
  }
  const std::string input_name = data.value("inputName", std::string());
  // Adding to inputs invalidates this iterator, so CreateInput looks at it only before its
  // push_back.
  const auto input = std::find_if(inputs.begin(), inputs.end(), [&](const Input& each) { return each.name == input_name; });
  if (type == "GetVersion") return {{"requestStatus", status(true)}, {"responseData", {{"obsVersion", version}}}};
  if (type == "GetInputList") {
    Json listed = Json::array();
    for (const Input& each : inputs) listed.push_back({{"inputName", each.name}, {"inputKind", each.kind}});
    return {{"requestStatus", status(true)}, {"responseData", {{"inputs", listed}}}};
  }
  if (type == "GetInputSettings") {
    if (input == inputs.end()) return {{"requestStatus", status(false, 600)}};
    return {{"requestStatus", status(true)}, {"responseData", {{"inputSettings", input->settings}, {"inputKind", input->kind}}}};
  }
  if (type == "GetSceneList") {
    Json listed = Json::array();
    for (const auto& [name, items] : scenes) listed.push_back({{"sceneName", name}});
    return {{"requestStatus", status(true)},
            {"responseData", {{"scenes", listed}, {"currentProgramSceneName", program_scene}}}};
  }
  if (type == "GetSceneItemList") {
    Json listed = Json::array();
    for (const Item& item : scenes[data.value("sceneName", std::string())]) {
      listed.push_back({{"sceneItemId", item.id}, {"sourceName", item.source}, {"sceneItemEnabled", item.enabled}});
    }
    return {{"requestStatus", status(true)}, {"responseData", {{"sceneItems", listed}}}};
  }
  // Merges key by key: sending only "file" replaces that one setting and keeps the others.
  if (type == "SetInputSettings" && input != inputs.end()) input->settings.update(data.value("inputSettings", Json::object()));
  const std::string scene_name = data.value("sceneName", std::string());
  const bool scene_exists = scenes.count(scene_name) > 0;
  const Json no_scene = {{"requestStatus", {{"result", false}, {"code", 600}, {"comment", "No source was found."}}}};
  if (type == "CreateScene") {
    if (name_taken(scene_name)) {
      return {{"requestStatus", {{"result", false}, {"code", 601}, {"comment", "A source already exists by that scene name."}}}};
    }
    scenes[scene_name];
  }
  if (type == "RemoveScene") {
    if (!scene_exists) return no_scene;
    remove_scene(scene_name);
  }
  if (type == "SetSceneName") {
    if (!scene_exists) return no_scene;
    const std::string new_name = data.value("newSceneName", std::string());
    // The scene's present name counts as taken too, so renaming a scene to itself gets 601.
    if (name_taken(new_name)) {
      return {{"requestStatus", {{"result", false}, {"code", 601}, {"comment", "A source already exists by that new scene name."}}}};
    }
    // A map key cannot be changed in place, so the items are copied under the new name with their
    // ids. The old name is not held and is free at once.
    scenes[new_name] = scenes[scene_name];
    scenes.erase(scene_name);
    if (program_scene == scene_name) program_scene = new_name;
  }
  if (type == "SetCurrentProgramScene") {
    if (!scene_exists) return no_scene;
    program_scene = scene_name;
  }
  if (type == "CreateInput" || type == "CreateSceneItem") {
    if (!scene_exists) return no_scene;
  }
  if (type == "CreateInput") {
    if (input != inputs.end()) return {{"requestStatus", status(false, 601)}};
    if (name_taken(input_name)) return {{"requestStatus", status(false, 601)}};
    inputs.push_back({input_name, data.value("inputKind", std::string()), data.value("inputSettings", Json::object())});
    // One counter serves all scenes, so no id is handed out twice: the first item created gets
    // 100, the next 101.
    const long long id = next_item_id_++;
    scenes[data.value("sceneName", std::string())].push_back({id, input_name, true});
    return {{"requestStatus", status(true)}, {"responseData", {{"sceneItemId", id}}}};
  }
  if (type == "CreateSceneItem") {
    const std::string source = data.value("sourceName", std::string());
    if (std::none_of(inputs.begin(), inputs.end(), [&](const Input& each) { return each.name == source; })) return no_scene;
    const long long id = next_item_id_++;
    scenes[data.value("sceneName", std::string())].push_back({id, data.value("sourceName", std::string()), true});
    return {{"requestStatus", status(true)}, {"responseData", {{"sceneItemId", id}}}};
  }
  return {{"requestStatus", status(true)}};
}
