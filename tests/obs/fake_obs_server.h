#pragma once

#include <QObject>
#include <QWebSocketServer>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/json.h"

class QWebSocket;

// A stand-in for OBS Studio's obs-websocket 5 server on loopback: Hello (with a
// challenge when it has a password), Identify checked like OBS checks it (close
// 4009 on a wrong answer), Identified, and answers to requests and batches from
// the inputs and scenes the test gives it. Everything it receives is recorded.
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

  std::string password_;
  QWebSocketServer server_;
  quint16 port_ = 0;
  std::vector<QWebSocket*> clients_;
  std::vector<QWebSocket*> identified_;
  long long next_item_id_ = 100;
};
