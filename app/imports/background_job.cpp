#include "app/imports/background_job.h"

#include <QMetaObject>

#include <utility>

BackgroundJob::BackgroundJob() : receiver_(std::make_unique<QObject>()) {}

BackgroundJob::~BackgroundJob() {
  cancel();
  wait_for_worker();
  // receiver_ goes now: a result posted but not yet delivered is dropped with it.
}

void BackgroundJob::wait_for_worker() {
  if (worker_.joinable()) worker_.join();
}

void BackgroundJob::cancel() {
  if (cancel_) cancel_->cancel();
}

void BackgroundJob::start(Work work, Failed failed) {
  if (running_) return;
  wait_for_worker();  // the last job's thread has posted its result already
  running_ = true;
  cancel_ = std::make_shared<CancelSignal>();
  QObject* receiver = receiver_.get();
  worker_ = std::thread([this, receiver, work = std::move(work), failed = std::move(failed), cancel = cancel_] {
    Finish finish;
    std::exception_ptr failure;
    try {
      finish = work(*cancel);
    } catch (...) {
      failure = std::current_exception();
    }
    // Delivered on the receiver's thread; `this` outlives the receiver.
    QMetaObject::invokeMethod(
        receiver,
        [this, finish = std::move(finish), failure, failed] {
          running_ = false;
          if (failure) {
            failed(failure);
          } else if (finish) {
            finish();
          }
        },
        Qt::QueuedConnection);
  });
}
