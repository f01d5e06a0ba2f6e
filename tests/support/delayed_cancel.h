#pragma once

#include <chrono>
#include <thread>

#include "providers/cancel_signal.h"

// Cancels a signal from another thread after a delay, as the operator's Cancel
// does while a request runs; joined when it goes.
class DelayedCancel {
 public:
  DelayedCancel(CancelSignal& signal, std::chrono::milliseconds delay)
      : thread_([&signal, delay] {
          std::this_thread::sleep_for(delay);
          signal.cancel();
        }) {}
  ~DelayedCancel() { thread_.join(); }
  DelayedCancel(const DelayedCancel&) = delete;
  DelayedCancel& operator=(const DelayedCancel&) = delete;

 private:
  std::thread thread_;
};
