#pragma once

#include <QObject>

#include <exception>
#include <functional>
#include <memory>
#include <thread>

#include "providers/cancel_signal.h"

// Long network work (an import, the update check) on a thread of its own, so the
// thread that owns the store and the window keeps answering. The work returns
// what is to be done with its result; that, or the failure handler, runs back on
// the thread that made the job, through its event loop. Nothing of the work
// touches the store or a widget.
//
// One job at a time. Every member function runs on the thread that made the job.
// The destructor cancels the running work, waits for its thread, and drops a
// result not yet delivered.
class BackgroundJob {
 public:
  using Finish = std::function<void()>;                 // on the job's own thread
  using Work = std::function<Finish(CancelSignal&)>;    // on the worker
  using Failed = std::function<void(std::exception_ptr)>;  // on the job's own thread

  BackgroundJob();
  ~BackgroundJob();
  BackgroundJob(const BackgroundJob&) = delete;
  BackgroundJob& operator=(const BackgroundJob&) = delete;

  // True from start() until its Finish or Failed has run.
  bool running() const { return running_; }
  // Does nothing while a job runs.
  void start(Work work, Failed failed);
  // Asks the running work to end; its Failed then gets RequestCancelled.
  void cancel();

 private:
  void wait_for_worker();

  bool running_ = false;
  std::shared_ptr<CancelSignal> cancel_;
  std::thread worker_;
  std::unique_ptr<QObject> receiver_;  // results are posted to it; destroyed with pending ones
};
