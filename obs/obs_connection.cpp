/*
 * Puts the OBS client on its own thread and passes work one way and news the other. Calls are
 * queued to that thread, while status and readiness come back as copies under a mutex, so a reader
 * never has to ask the client.
 */
#include "obs/obs_connection.h"

#include <QMetaObject>

#include "obs/obs_client.h"

ObsConnection::ObsConnection(Logger log) : client_(new ObsClient(std::move(log))) {
  thread_.setObjectName("obs");
  client_->moveToThread(&thread_);
  connect(&thread_, &QThread::finished, client_, &QObject::deleteLater);
  // Direct, so the lambda runs on the thread that emits. The lock is released before the signal is
  // passed on, so a slot that calls status() from there does not block on the mutex.
  connect(client_, &ObsClient::status_changed, this, [this](const QString& status) {
    {
      std::lock_guard guard(mutex_);
      status_ = status;
    }
    emit status_changed(status);
  }, Qt::DirectConnection);
  connect(client_, &ObsClient::ready_changed, this, [this](bool ready) {
    {
      std::lock_guard guard(mutex_);
      ready_ = ready;
    }
    emit ready_changed(ready);
  }, Qt::DirectConnection);
  thread_.start();
}

ObsConnection::~ObsConnection() {
  // quit() ends the event loop, finished has the client deleted, and wait() keeps the mutex and
  // the copies alive until the thread is done.
  thread_.quit();
  thread_.wait();
}

void ObsConnection::with_client(std::function<void(ObsClient&)> work) {
  QMetaObject::invokeMethod(client_, [client = client_, work = std::move(work)] { work(*client); }, Qt::QueuedConnection);
}

void ObsConnection::configure(const ObsSettings& settings) {
  with_client([settings](ObsClient& client) { client.configure(settings); });
}

void ObsConnection::push(LabelPassFiles files) {
  with_client([files = std::move(files)](ObsClient& client) { client.push(files); });
}

void ObsConnection::set_retry_pauses(std::chrono::milliseconds first, std::chrono::milliseconds longest) {
  with_client([first, longest](ObsClient& client) { client.set_retry_pauses(first, longest); });
}

QString ObsConnection::status() const {
  std::lock_guard guard(mutex_);
  return status_;
}

bool ObsConnection::ready() const {
  std::lock_guard guard(mutex_);
  return ready_;
}
