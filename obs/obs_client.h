#pragma once

#include <QAbstractSocket>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWebSocket>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/logger.h"
#include "app/persistence/obs_settings.h"
#include "engine/json.h"
#include "obs/obs_input_map.h"
#include "obs/obs_push_plan.h"
#include "stream/label_pass.h"

// A client of OBS Studio's obs-websocket 5 server: Hello, Identify (with the
// salted SHA-256 answer when OBS asks for a password), requests, batches and
// the Inputs, Scenes and SceneItems events. It knows which inputs show which
// label file (ObsInputMap) and where they sit in scenes, and after a label pass
// asks OBS in one batch to show what changed (plan_push).
//
// Every member runs on the thread that owns the object (ObsConnection gives it
// one of its own); nothing here ever waits for OBS. While it cannot reach OBS it
// tries again after 1 s, 2 s, 4 s ... up to 30 s between tries; an OBS on this
// machine that refuses (not started yet) is tried every second, so the push is
// back within about a second of OBS being ready however long it was away. A
// message larger than 8 MiB, or a request left unanswered for 10 s, ends the
// connection.
class ObsClient : public QObject {
  Q_OBJECT

 public:
  using Reply = std::function<void(const Json& reply)>;

  explicit ObsClient(Logger log, QObject* parent = nullptr);
  ~ObsClient() override;

  // Connects with these settings (anew when they changed), or disconnects when off.
  void configure(const ObsSettings& settings);
  // Makes OBS show what a label pass wrote; a pass while not connected is
  // dropped (OBS reads the files itself), but its pictures decide which of an
  // Image/Media pair shows once connected.
  void push(const LabelPassFiles& files);
  // Sends one request; `reply` gets the RequestResponse (op 7) data, or is never
  // called when the connection ends first. False when not connected.
  bool send_request(const std::string& type, const Json& data, Reply reply = {});
  // Sends a batch (op 8) of {"requestType", "requestData"} objects; `reply` gets
  // the list of results.
  bool send_batch(const Json& requests, Reply reply = {});

  // The longest pause is reached by doubling the first; tests shorten both.
  void set_retry_pauses(std::chrono::milliseconds first, std::chrono::milliseconds longest);
  // How long a request may wait for its answer before the connection is dropped.
  void set_answer_time_limit(std::chrono::milliseconds limit) { answer_time_limit_ = limit; }
  // How often the inputs' settings are read again while connected.
  void set_input_refresh(std::chrono::milliseconds every) { refresh_timer_.setInterval(every); }

  QString status() const { return status_; }
  bool ready() const { return ready_; }
  const ObsInputMap& inputs() const { return inputs_; }

 signals:
  // "OBS: connected (OBS <version>)", "OBS: not connected — <reason>", "OBS: off".
  void status_changed(const QString& status);
  // Connected, with the inputs and scenes known.
  void ready_changed(bool ready);
  // OBS answered the batch of a push (it has taken the new settings; the sources
  // apply them at its next frame).
  void push_answered();

 private:
  void open();
  void close_for(const QString& reason);
  void on_text(const QString& text);
  void on_hello(const Json& data);
  void on_identified();
  void on_event(const Json& data);
  void on_disconnected();
  void report_closed();
  void on_error(QAbstractSocket::SocketError error);
  void load_inputs();
  void load_scenes();
  void check_ready();
  void set_status(const QString& status);
  void retry_later();
  // Restarts the answer deadline for the oldest request still waiting, if any.
  void watch_answers();
  std::string next_request_id();
  // Sends a request (op 6) or batch (op 8) whose reply goes to `reply`.
  bool send(int op, Json data, Reply reply);

  const Logger log_;
  ObsSettings settings_;
  QWebSocket socket_;
  QTimer retry_timer_;
  QTimer handshake_timer_;
  QTimer answer_timer_;
  // obs-websocket before 5.4 sends no InputSettingsChanged: a source the
  // operator points at a label file by hand is found by reading them again.
  QTimer refresh_timer_;
  unsigned pushes_sent_ = 0;  // a refresh asked for before a push would undo what it sent
  std::chrono::milliseconds first_pause_{1000};
  std::chrono::milliseconds longest_pause_{30000};
  std::chrono::milliseconds next_pause_{1000};
  std::chrono::milliseconds answer_time_limit_{10000};

  enum class State { off, connecting, identifying, identified, closed } state_ = State::off;
  unsigned connection_ = 0;  // counts connections and changes of settings
  bool identified_ = false;  // this connection got as far as Identified
  QString close_reason_;  // why this connection ended, when Zentrel knows better than the socket
  QString status_ = "OBS: off";
  bool ready_ = false;
  bool inputs_loaded_ = false;
  bool scenes_loaded_ = false;
  unsigned scene_load_ = 0;  // only the newest scene load counts
  std::uint64_t request_counter_ = 0;
  struct Waiting {
    Reply reply;
    std::chrono::steady_clock::time_point sent;
  };
  std::map<std::string, Waiting> replies_;  // by request id, for this connection

  ObsInputMap inputs_;
  std::vector<ObsSceneItem> items_;
  std::vector<std::string> last_pictures_;
};
