#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "web/web_message.h"

// The replies of commands sent with a client command id ("?id=<uuid>"), so a
// command a client sends again (a retry after a lost reply, a browser's own
// resend) is applied once: a repeat within `remembered` gets the first reply,
// same status and body. A repeat that arrives while the first still runs
// waits for its reply. A reply that says nothing was applied (Zentrel closing,
// too many waiting) is not kept, so a later try with the same id is applied; a
// command taken but not done in time is kept, as it is still applied.
//
// At most `capacity` ids are kept; past it the oldest finished one is
// forgotten first. Thread-safe: route workers call in at once.
class CommandReplies {
 public:
  using Clock = std::chrono::steady_clock;
  using Command = std::function<void(WebResponse&)>;

  static constexpr std::chrono::seconds kRemembered{60};
  // A minute of taps and scripted presses fits many times over.
  static constexpr std::size_t kCapacity = 4096;

  explicit CommandReplies(std::chrono::milliseconds remembered = kRemembered, std::size_t capacity = kCapacity,
                          std::function<Clock::time_point()> now = {});

  // Answers the command `request` asks for: runs `command` when the request
  // has no id or a new one; a malformed id is refused (400 with a JSON
  // message) and nothing runs.
  void answer(const WebRequest& request, WebResponse& response, const Command& command);

  // Ids kept now (finished or running).
  std::size_t size() const;

 private:
  struct Entry {
    Clock::time_point arrived;
    bool finished = false;
    WebResponse reply;
  };

  Clock::time_point now() const;
  // Forgets what is older than `remembered_`, then finished entries until
  // there is room for one more. Under mutex_.
  void make_room_locked(Clock::time_point now);

  const std::chrono::milliseconds remembered_;
  const std::size_t capacity_;
  const std::function<Clock::time_point()> clock_;
  mutable std::mutex mutex_;
  std::condition_variable finished_;
  std::unordered_map<std::string, std::shared_ptr<Entry>> entries_;
  std::deque<std::pair<std::string, std::shared_ptr<Entry>>> order_;  // as they arrived, oldest first
};

// The normalised id (lowercase) of a UUID in its 8-4-4-4-12 hex form, or "".
std::string normalised_command_id(const std::string& text);
