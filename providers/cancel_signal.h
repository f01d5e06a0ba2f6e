#pragma once

#include <functional>
#include <mutex>

// Lets the operator end a running request from another thread. The request's
// deadline watchdog hooks itself in while the request runs, so cancel() ends a
// blocked read at once, as the deadline does.
//
// Thread-safe: cancel() comes from the GUI thread, the hook runs the request's
// thread's code under this object's lock, and hook and unhook come from the
// thread that runs the request.
class CancelSignal {
 public:
  CancelSignal() = default;
  CancelSignal(const CancelSignal&) = delete;
  CancelSignal& operator=(const CancelSignal&) = delete;

  void cancel();
  bool cancelled() const;

  // While hooked, cancel() calls `on_cancel`; hooking after cancel() calls it at
  // once. One hook at a time.
  void hook(std::function<void()> on_cancel);
  void unhook();

 private:
  mutable std::mutex mutex_;
  bool cancelled_ = false;
  std::function<void()> on_cancel_;
};
