#pragma once

#include <QObject>
#include <QString>
#include <QThread>

#include <chrono>
#include <mutex>

#include "base/logger.h"
#include "app/persistence/obs_settings.h"
#include "stream/label_pass.h"

class ObsClient;

// The program's one connection to OBS, on a thread of its own so that neither the
// window, a label pass nor a web reply ever waits for OBS. Made once in main.
//
// Every public function may be called from any thread and returns at once: it
// hands its work to the connection's thread. Signals arrive on the receiver's
// thread (queued).
class ObsConnection : public QObject {
  Q_OBJECT

 public:
  explicit ObsConnection(Logger log);
  ~ObsConnection() override;  // closes the connection and joins the thread

  void configure(const ObsSettings& settings);
  // After a label pass that replaced files (the label worker calls it).
  void push(LabelPassFiles files);
  // For tests: shorter pauses between tries.
  void set_retry_pauses(std::chrono::milliseconds first, std::chrono::milliseconds longest);
  // Runs `work` on the connection's thread with the client (for "Set up OBS" and tests).
  void with_client(std::function<void(ObsClient&)> work);

  QString status() const;
  bool ready() const;

 signals:
  void status_changed(const QString& status);
  void ready_changed(bool ready);

 private:
  QThread thread_;
  ObsClient* client_;  // lives on thread_, deleted there
  mutable std::mutex mutex_;  // a leaf: guards the two copies below
  QString status_ = "OBS: off";
  bool ready_ = false;
};
