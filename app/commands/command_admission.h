#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

// Whether remote commands are still taken. Open for the whole run; the clean end
// closes it before its last label pass and recovery copy, so every command is
// either let in (and applied before the process ends) or turned away, never
// answered and then dropped.
//
// Any thread may ask to enter; a command holds its Ticket until it has handed
// its work over (and, for a command that waits for its result, until it has its
// answer). Admission is bookkeeping of who is passing through, not state the
// commands read, so entering works on a const object.
class CommandAdmission {
 public:
  class Ticket {
   public:
    Ticket() = default;
    Ticket(Ticket&& other) noexcept : owner_(other.owner_) { other.owner_ = nullptr; }
    Ticket& operator=(Ticket&&) = delete;
    Ticket(const Ticket&) = delete;
    ~Ticket();
    // False once the clean end has begun: the command must be turned away.
    explicit operator bool() const { return owner_ != nullptr; }

   private:
    friend class CommandAdmission;
    explicit Ticket(const CommandAdmission* owner) : owner_(owner) {}
    const CommandAdmission* owner_ = nullptr;
  };

  Ticket enter() const;

  // Turns every later command away, then returns once each command let in has
  // returned its ticket. `apply_handed_over` runs while it waits and once at the
  // end, on the calling thread: it applies what the commands let in handed over
  // (the GUI thread's queued commands), so a command that waits for its own
  // result gets it instead of holding the close up. Call once, on that thread.
  void close(const std::function<void()>& apply_handed_over);

  bool closed() const;

 private:
  void leave() const;

  mutable std::mutex mutex_;
  mutable std::condition_variable left_;
  mutable int inside_ = 0;
  bool closed_ = false;
};
