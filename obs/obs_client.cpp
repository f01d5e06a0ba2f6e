/*
 * Keeps one obs-websocket session going as a state machine. configure() leads to open(), the
 * server's Hello is answered with Identify, and Identified starts the loading of inputs and
 * scenes. Once both are in, check_ready() announces the client as ready and push() may turn label
 * passes into batches. Replies find their handlers by request id in replies_, and one timer
 * watches the oldest of them. A lost session ends in on_disconnected(), which resets what belonged
 * to it and queues the report and the next try.
 */
#include "obs/obs_client.h"

#include <QHostAddress>
#include <QUrl>

#include <algorithm>

#include "obs/obs_auth.h"
#include "obs/obs_text_field.h"

namespace {

// obs-websocket 5 message kinds (op codes).
enum Op { op_hello = 0, op_identify = 1, op_identified = 2, op_event = 5, op_request = 6, op_request_response = 7,
          op_request_batch = 8, op_request_batch_response = 9 };
// Event subscriptions: Scenes, Inputs, SceneItems.
constexpr int event_subscriptions = (1 << 2) | (1 << 3) | (1 << 7);
// The close code the server gives for a failed password check; report_closed() reads it from the
// socket.
constexpr int authentication_failed = 4009;
// Covers the whole way from open() to Identified, so a peer that accepts the connection and then
// stays silent is dropped too.
constexpr int handshake_time_limit_ms = 10000;
// Far above any answer OBS gives Zentrel (a batch of every input's settings is a
// few hundred KiB), and no more memory than this for a peer that sends more.
constexpr qint64 message_size_limit = 8 * 1024 * 1024;

const char* const not_obs = "not an obs-websocket 5 server";

}  // namespace

// The socket and timers are children, so they move to the client's thread with it.
ObsClient::ObsClient(Logger log, QObject* parent)
    : QObject(parent),
      log_(std::move(log)),
      socket_(QString(), QWebSocketProtocol::VersionLatest, this),
      retry_timer_(this),
      handshake_timer_(this),
      answer_timer_(this),
      refresh_timer_(this) {
  // Both limits are needed: a message may come in many frames, each of them small. Going over ends
  // the connection with CloseCodeTooMuchData, which report_closed() puts into words.
  socket_.setMaxAllowedIncomingMessageSize(message_size_limit);
  socket_.setMaxAllowedIncomingFrameSize(message_size_limit);
  refresh_timer_.setInterval(3000);
  connect(&refresh_timer_, &QTimer::timeout, this, &ObsClient::load_inputs);
  retry_timer_.setSingleShot(true);
  handshake_timer_.setSingleShot(true);
  handshake_timer_.setInterval(handshake_time_limit_ms);
  connect(&retry_timer_, &QTimer::timeout, this, &ObsClient::open);
  connect(&handshake_timer_, &QTimer::timeout, this, [this] { close_for("no answer from OBS"); });
  answer_timer_.setSingleShot(true);
  connect(&answer_timer_, &QTimer::timeout, this, [this] { close_for("no answer"); });
  connect(&socket_, &QWebSocket::textMessageReceived, this, &ObsClient::on_text);
  connect(&socket_, &QWebSocket::binaryMessageReceived, this, [this] { close_for(not_obs); });
  connect(&socket_, &QWebSocket::disconnected, this, &ObsClient::on_disconnected);
  // QWebSocket::error names both a getter and a signal, so the signal has to be picked by its
  // argument.
  connect(&socket_, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, &ObsClient::on_error);
}

ObsClient::~ObsClient() {
  // No status from a socket closing under a client that is going away.
  socket_.disconnect(this);
  socket_.abort();
}

// Also restarts the doubling. A retry timer already running keeps the pause it was started with.
void ObsClient::set_retry_pauses(std::chrono::milliseconds first, std::chrono::milliseconds longest) {
  first_pause_ = next_pause_ = first;
  longest_pause_ = longest;
}

void ObsClient::configure(const ObsSettings& settings) {
  // Equal settings change nothing while a connection or a retry is under way, or when OBS is off.
  // Otherwise they go on to open(), which is how an address refused there earlier gets another
  // try.
  if (settings == settings_ && (state_ != State::off || retry_timer_.isActive() || !settings.enabled)) return;
  settings_ = settings;
  // Makes a report still queued by on_disconnected() stale. Without this, switching OBS off just
  // after a lost connection would still report the loss and start a retry.
  ++connection_;
  retry_timer_.stop();
  next_pause_ = first_pause_;
  if (state_ != State::off) {
    state_ = State::off;  // a close asked for is no lost connection
    socket_.abort();
  }
  if (!settings_.enabled) {
    set_status("OBS: off");
    return;
  }
  open();
}

// Starts one try, from configure() or the retry timer. An unusable address sets no retry, as
// waiting would not mend it; the state stays off until configure() is called again.
void ObsClient::open() {
  ++connection_;
  const QUrl address(QString::fromStdString(settings_.address));
  if (!address.isValid() || (address.scheme() != "ws" && address.scheme() != "wss") || address.host().isEmpty()) {
    set_status("OBS: not connected — the address is not a ws:// address");
    return;
  }
  state_ = State::connecting;
  identified_ = false;
  // The first cause recorded for a try is the one kept, so the last try's must be gone before this
  // one starts.
  close_reason_.clear();
  handshake_timer_.start();
  socket_.open(address);
}

void ObsClient::close_for(const QString& reason) {
  // Recorded before abort(), so that on_error() finds a reason and leaves it alone. A second call
  // does not replace the first reason either.
  if (close_reason_.isEmpty()) close_reason_ = reason;
  socket_.abort();
}

void ObsClient::on_text(const QString& text) {
  // With exceptions off, broken JSON gives a discarded value, which is not an object and so fails
  // the check below like any other malformed message.
  const Json message = Json::parse(text.toStdString(), nullptr, false);
  const auto op = message.is_object() ? message.find("op") : message.end();
  const auto data = message.is_object() ? message.find("d") : message.end();
  if (op == message.end() || !op->is_number_integer() || data == message.end() || !data->is_object()) {
    close_for(not_obs);
    return;
  }
  const int code = op->get<int>();
  // Until the Hello has been answered nothing else is accepted. After that, kinds not handled
  // below are ignored.
  if (state_ == State::connecting) {
    if (code != op_hello) {
      close_for(not_obs);
      return;
    }
    on_hello(*data);
    return;
  }
  switch (code) {
    case op_identified:
      on_identified();
      return;
    case op_event:
      on_event(*data);
      return;
    case op_request_response:
    case op_request_batch_response: {
      const auto reply = replies_.find(text_field(*data, "requestId"));
      // An id not waiting here is ignored.
      if (reply == replies_.end()) return;
      // The handler is taken out and its entry erased before it runs, because it may send requests
      // itself, as the one in load_inputs() does. The deadline is then already reckoned without
      // the answered request.
      const Reply handler = std::move(reply->second.reply);
      replies_.erase(reply);
      watch_answers();
      if (handler) handler(*data);
      return;
    }
    default:
      return;
  }
}

void ObsClient::on_hello(const Json& data) {
  const auto rpc = data.find("rpcVersion");
  if (rpc == data.end() || !rpc->is_number_integer() || rpc->get<int>() < 1) {
    close_for(not_obs);
    return;
  }
  // Version 1 is asked for even when the server offers a higher one.
  Json identify_data{{"rpcVersion", 1}, {"eventSubscriptions", event_subscriptions}};
  const auto challenge = data.find("authentication");
  // The challenge is there only when the server wants a password. Without it, a password in the
  // settings is not used.
  if (challenge != data.end() && challenge->is_object()) {
    if (settings_.password.empty()) {
      close_for("OBS asks for a password");
      return;
    }
    identify_data["authentication"] =
        obs_authentication(settings_.password, text_field(*challenge, "salt"), text_field(*challenge, "challenge"));
  }
  // From here on_text() takes Identified instead of a Hello; send() still refuses requests.
  state_ = State::identifying;
  socket_.sendTextMessage(QString::fromStdString(Json{{"op", op_identify}, {"d", identify_data}}.dump()));
}

void ObsClient::on_identified() {
  handshake_timer_.stop();
  // Must come before the requests below, since send() refuses them in any other state.
  state_ = State::identified;
  identified_ = true;
  // The pause goes back to the first one only here, so a peer that accepts connections but fails
  // the handshake is still asked less and less often.
  next_pause_ = first_pause_;
  send_request("GetVersion", Json::object(), [this](const Json& reply) {
    const std::string version = text_field(reply.value("responseData", Json::object()), "obsVersion");
    set_status(QString("OBS: connected (OBS %1)").arg(QString::fromStdString(version.empty() ? "?" : version)));
  });
  load_inputs();
  load_scenes();
  refresh_timer_.start();
}

// Works in two rounds: the list gives names and kinds, then a batch asks for each input's
// settings. Runs once on connecting and again at each refresh.
void ObsClient::load_inputs() {
  send_request("GetInputList", Json::object(), [this](const Json& reply) {
    Json requests = Json::array();
    std::vector<std::pair<std::string, std::string>> listed;
    for (const Json& input : reply.value("responseData", Json::object()).value("inputs", Json::array())) {
      const std::string name = text_field(input, "inputName");
      listed.emplace_back(name, text_field(input, "inputKind"));
      requests.push_back({{"requestType", "GetInputSettings"}, {"requestData", {{"inputName", name}}}});
    }
    send_batch(requests, [this, listed, pushes = pushes_sent_](const Json& reply) {
      // A push sent after this batch may have changed what the answer reports. If log_lines went
      // from 6 to 7 meanwhile, taking the old 6 would make the next push send 7 again, which is no
      // change for OBS.
      if (inputs_loaded_ && pushes != pushes_sent_) return;  // the next refresh reads them
      inputs_.clear();
      const Json results = reply.value("results", Json::array());
      // Results are matched to names by position. A refused request has no responseData, so its
      // settings are empty and the input counts as showing no file.
      for (std::size_t index = 0; index < listed.size() && index < results.size(); ++index) {
        const Json settings = results[index].value("responseData", Json::object()).value("inputSettings", Json::object());
        inputs_.set_input(listed[index].first, listed[index].second, settings);
      }
      inputs_loaded_ = true;
      check_ready();
    });
  });
}

void ObsClient::load_scenes() {
  // Scene events can come in quick succession. When load 2 starts before load 1 is answered, the
  // answer to 1 finds scene_load_ at 2 and is dropped, so older scene lists do not replace newer
  // ones.
  const unsigned load = ++scene_load_;
  send_request("GetSceneList", Json::object(), [this, load](const Json& reply) {
    Json requests = Json::array();
    std::vector<std::string> scenes;
    for (const Json& scene : reply.value("responseData", Json::object()).value("scenes", Json::array())) {
      scenes.push_back(text_field(scene, "sceneName"));
      requests.push_back({{"requestType", "GetSceneItemList"}, {"requestData", {{"sceneName", scenes.back()}}}});
    }
    send_batch(requests, [this, load, scenes](const Json& reply) {
      if (load != scene_load_) return;  // a newer load follows
      // The old items stay in use until the complete new set is here.
      items_.clear();
      const Json results = reply.value("results", Json::array());
      for (std::size_t index = 0; index < scenes.size() && index < results.size(); ++index) {
        for (const Json& item : results[index].value("responseData", Json::object()).value("sceneItems", Json::array())) {
          items_.push_back({scenes[index], item.value("sceneItemId", 0LL), text_field(item, "sourceName"),
                            item.value("sceneItemEnabled", true)});
        }
      }
      scenes_loaded_ = true;
      check_ready();
    });
  });
}

void ObsClient::check_ready() {
  // Inputs and scenes may arrive in either order, and refreshes come through here again; ready_
  // lets the rest run once per connection.
  if (ready_ || !inputs_loaded_ || !scenes_loaded_) return;
  ready_ = true;
  emit ready_changed(true);
  // Catches up on the pictures of the last pass, which push() kept if it came while the client was
  // not ready.
  const Json switches = plan_picture_switches(last_pictures_, inputs_, items_);
  if (!switches.empty()) send_batch(switches);
}

// Input and visibility events are applied to the maps directly. Events that change which scenes or
// items exist lead to a full reload of the scenes.
void ObsClient::on_event(const Json& data) {
  const std::string type = text_field(data, "eventType");
  const Json event_data = data.value("eventData", Json::object());
  const std::string name = text_field(event_data, "inputName");
  if (type == "InputCreated") {
    inputs_.set_input(name, text_field(event_data, "inputKind"), event_data.value("inputSettings", Json::object()));
  } else if (type == "InputRemoved") {
    inputs_.remove_input(name);
  } else if (type == "InputNameChanged") {
    const std::string old_name = text_field(event_data, "oldInputName");
    inputs_.rename_input(old_name, name);
    // Items refer to their source by name, so without this the picture plan would no longer find
    // the renamed input.
    for (ObsSceneItem& item : items_) {
      if (item.source == old_name) item.source = name;
    }
  } else if (type == "InputSettingsChanged") {
    // The kind is looked up because this event is not read for one; set_input() needs it to tell a
    // GDI+ text from an image.
    inputs_.set_input(name, inputs_.kind_of(name), event_data.value("inputSettings", Json::object()));
  } else if (type == "SceneItemEnableStateChanged") {
    const std::string scene = text_field(event_data, "sceneName");
    const long long id = event_data.value("sceneItemId", 0LL);
    for (ObsSceneItem& item : items_) {
      // The scene is compared as well, because two scenes can use the same item id.
      if (item.scene == scene && item.id == id) item.enabled = event_data.value("sceneItemEnabled", item.enabled);
    }
  } else if (type == "SceneCreated" || type == "SceneRemoved" || type == "SceneNameChanged" ||
             type == "SceneItemCreated" || type == "SceneItemRemoved") {
    load_scenes();
  }
}

void ObsClient::push(const LabelPassFiles& files) {
  // Kept even when the pass itself is dropped, for check_ready() to use later.
  last_pictures_ = files.pictures;
  if (!ready_) return;
  // Planning already updates inputs_ and items_ as if OBS had accepted the requests.
  const Json requests = plan_push(files, inputs_, items_);
  if (requests.empty()) return;
  // Tells a settings read still on its way that its answer is out of date.
  ++pushes_sent_;
  send_batch(requests, [this](const Json& reply) {
    for (const Json& result : reply.value("results", Json::array())) {
      const Json status = result.value("requestStatus", Json::object());
      if (status.value("result", true)) continue;
      // A refusal is only logged. The settings assumed for that input stay in the map until a
      // later load_inputs() reads the real ones.
      log_.warning("OBS refused " + text_field(result, "requestType") + ": " + text_field(status, "comment"));
    }
    emit push_answered();
  });
}

std::string ObsClient::next_request_id() { return std::to_string(++request_counter_); }

bool ObsClient::send_request(const std::string& type, const Json& data, Reply reply) {
  return send(op_request, {{"requestType", type}, {"requestData", data}}, std::move(reply));
}

bool ObsClient::send_batch(const Json& requests, Reply reply) {
  // OBS's default execution (SerialRealtime) runs each request as it comes;
  // SerialFrame would spread a push over frames. One refused input stops no other.
  return send(op_request_batch, {{"haltOnFailure", false}, {"requests", requests}}, std::move(reply));
}

bool ObsClient::send(int op, Json data, Reply reply) {
  // The one check behind requests and batches alike. On false the reply handler is dropped without
  // being called.
  if (state_ != State::identified) return false;
  const std::string id = next_request_id();
  replies_[id] = {std::move(reply), std::chrono::steady_clock::now()};
  // A timer already running belongs to an older request, whose deadline comes first, so it must
  // not be put off.
  if (!answer_timer_.isActive()) watch_answers();
  data["requestId"] = id;
  socket_.sendTextMessage(QString::fromStdString(Json{{"op", op}, {"d", std::move(data)}}.dump()));
  return true;
}

void ObsClient::watch_answers() {
  if (replies_.empty()) {
    answer_timer_.stop();
    return;
  }
  // The map is ordered by id as text, where "10" comes before "9", so its first entry need not be
  // the oldest and all are compared.
  auto oldest = std::chrono::steady_clock::time_point::max();
  for (const auto& [id, waiting] : replies_) oldest = std::min(oldest, waiting.sent);
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      oldest + answer_time_limit_ - std::chrono::steady_clock::now());
  // With a limit of 10 s and the oldest request sent 4 s ago, the timer runs for 6 s. A deadline
  // already past gives 0 rather than a negative time.
  answer_timer_.start(std::max(left, std::chrono::milliseconds(0)));
}

void ObsClient::on_error(QAbstractSocket::SocketError error) {
  // A reason set by close_for() says more than the socket error that its abort may cause.
  if (!close_reason_.isEmpty()) return;
  const QString text = socket_.errorString();
  if (error == QAbstractSocket::ConnectionRefusedError) {
    // Qt reports a refused WebSocket upgrade (an HTTP server, say) as a refusal too.
    close_reason_ = text.contains("Connection refused", Qt::CaseInsensitive) ? "refused" : not_obs;
  } else if (error == QAbstractSocket::RemoteHostClosedError) {
    // Before Identified, a peer that hangs up is taken for something other than OBS.
    close_reason_ = identified_ ? "connection lost" : not_obs;
  } else {
    close_reason_ = text;
  }
}

void ObsClient::on_disconnected() {
  handshake_timer_.stop();
  answer_timer_.stop();
  refresh_timer_.stop();
  const State was = state_;
  // Handlers still waiting are dropped uncalled; their answers cannot come on another connection.
  replies_.clear();
  inputs_loaded_ = scenes_loaded_ = false;
  if (ready_) {
    ready_ = false;
    emit ready_changed(false);
  }
  if (was == State::off || was == State::closed) return;  // closed on purpose, or already reported
  // Keeps a second disconnected signal from queuing another report before this one has run.
  state_ = State::closed;
  // The socket reports its error after it said it disconnected: the reason is
  // read once both have arrived.
  QTimer::singleShot(0, this, [this, connection = connection_] {
    if (connection == connection_) report_closed();  // else reconfigured meanwhile
  });
}

void ObsClient::report_closed() {
  state_ = State::off;
  QString reason = close_reason_;
  // The close code is more exact than the recorded reason, so it is looked at first.
  if (socket_.closeCode() == authentication_failed) {
    reason = "wrong password";
  } else if (socket_.closeCode() == QWebSocketProtocol::CloseCodeTooMuchData) {
    reason = QString("OBS sent a message larger than %1 MiB").arg(message_size_limit / (1024 * 1024));
  } else if (reason.isEmpty()) {
    reason = identified_ ? "connection lost" : not_obs;
  }
  set_status("OBS: not connected — " + reason);
  // Follows close_reason_, not the text shown, so a wrong password is retried at the growing
  // pauses.
  retry_later();
}

void ObsClient::retry_later() {
  // Trying a closed port on this machine costs nothing; elsewhere a try may
  // wait for a time-out, and a peer that answers wrongly is not asked every second.
  const QString host = QUrl(QString::fromStdString(settings_.address)).host();
  // A host name other than localhost is not looked up: it gives a null address, which is not
  // loopback.
  const bool on_this_machine =
      host.compare("localhost", Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
  if (on_this_machine && close_reason_ == "refused") {
    // Leaves next_pause_ as it is, so refusals on this machine do not lengthen later pauses.
    retry_timer_.start(first_pause_);
    return;
  }
  retry_timer_.start(next_pause_);
  // With the default pauses the tries are 1, 2, 4, 8, 16 and then 30 s apart.
  next_pause_ = std::min(next_pause_ * 2, longest_pause_);
}

void ObsClient::set_status(const QString& status) {
  // Repeated failures with the same reason are logged and signalled once.
  if (status == status_) return;
  status_ = status;
  log_.info(status.toStdString());
  emit status_changed(status);
}
