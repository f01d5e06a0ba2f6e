/*
 * Counts the commands passing through under one mutex: enter() hands out a ticket, its destructor
 * gives the place back, and close() waits for zero.
 */
#include "app/commands/command_admission.h"

#include <chrono>

CommandAdmission::Ticket::~Ticket() {
  if (owner_) owner_->leave();
}

CommandAdmission::Ticket CommandAdmission::enter() const {
  std::lock_guard guard(mutex_);
  if (closed_) return Ticket();
  ++inside_;
  return Ticket(this);
}

void CommandAdmission::leave() const {
  {
    std::lock_guard guard(mutex_);
    --inside_;
  }
  left_.notify_all();
}

void CommandAdmission::close(const std::function<void()>& apply_handed_over) {
  {
    std::lock_guard guard(mutex_);
    closed_ = true;
  }
  while (true) {
    bool all_left = false;
    {
      std::unique_lock guard(mutex_);
      // Times out after 5 ms even if nobody left, since a command inside may be waiting for work
      // that only apply_handed_over() does.
      all_left = left_.wait_for(guard, std::chrono::milliseconds(5), [this] { return inside_ == 0; });
    }
    // Also after the last one left: what it handed over is applied now.
    apply_handed_over();
    if (all_left) return;
  }
}

bool CommandAdmission::closed() const {
  std::lock_guard guard(mutex_);
  return closed_;
}
