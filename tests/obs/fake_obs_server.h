#pragma once

#include <QObject>
#include <QWebSocketServer>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/json.h"

class QWebSocket;

// A fake of OBS Studio's obs-websocket 5 server on loopback: Hello (with a
// challenge when it has a password), Identify checked like OBS checks it (close
// 4009 on a wrong answer), Identified, and answers to requests and batches from
// the inputs and scenes the test gives it. Everything it receives is recorded.
// Like OBS 29, it keeps the name of a removed scene (and of the inputs only that
// scene held) taken for a while: making a source of that name is refused.
class FakeObsServer : public QObject {
  Q_OBJECT

 public:
  struct Input {
    std::string name;
    std::string kind;
    Json settings;
  };
  struct Item {
    long long id;
    std::string source;
    bool enabled = true;
  };

  explicit FakeObsServer(std::string password = {});
  ~FakeObsServer() override;

  bool listen(quint16 port = 0);
  void stop();  // closes every client and stops listening
  quint16 port() const { return port_; }
  std::string address() const;

  std::vector<Input> inputs;
  std::map<std::string, std::vector<Item>> scenes;  // by scene name, in name order
  std::string version = "29.0.2";
  std::vector<std::string> refused_types;  // answered with a failure
  std::string program_scene;
  std::chrono::milliseconds removed_name_hold{500};
  bool answers_requests = true;  // false: Identified, then silence

  // Sends `text` as one message to every identified client.
  void send_text(const QString& text);

  // What clients sent: every Identify's data, every request (batches unpacked,
  // with the batch's number), in arrival order.
  struct Received {
    std::string type;
    Json data;
    int batch = 0;  // 0: a single request
  };
  std::vector<Json> identifies;
  std::vector<Received> requests;
  int batches = 0;
  int connections = 0;
  bool identified() const;

  // Requests of one type, in order.
  std::vector<Received> of_type(const std::string& type) const;
  void send_event(const std::string& type, const Json& data);

 private:
  void on_connection();
  void on_text(QWebSocket* client, const QString& text);
  Json answer(const std::string& type, const Json& data);
  bool name_taken(const std::string& name);
  void remove_scene(const std::string& name);

  std::string password_;
  QWebSocketServer server_;
  quint16 port_ = 0;
  std::vector<QWebSocket*> clients_;
  std::vector<QWebSocket*> identified_;
  long long next_item_id_ = 100;
  std::map<std::string, std::chrono::steady_clock::time_point> held_names_;  // removed, taken until then
};
