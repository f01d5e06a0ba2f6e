/*
 * Makes a command that is sent twice under one id run once. answer() looks the id up and registers
 * a new one under a single lock, runs the command with the lock released, then locks again to
 * store the reply and wake the repeats waiting for it. The map finds entries by id, and the deque
 * holds them by arrival so that old ones can be dropped from the front.
 */
#include "web/command_replies.h"

#include <cctype>
#include <optional>

#include "web/json_reply.h"

namespace {

void refuse_malformed_id(WebResponse& response) {
  response = WebResponse();
  response.status = 400;
  response.set_header("Cache-Control", "no-store");
  response.set_content(
      message_text("The command id must be a UUID such as 123e4567-e89b-42d3-a456-426614174000; nothing was done."),
      "application/json");
}

}  // namespace

std::string normalised_command_id(const std::string& text) {
  if (text.size() != 36) return {};
  std::string id = text;
  for (std::size_t i = 0; i < id.size(); ++i) {
    const bool dash_place = i == 8 || i == 13 || i == 18 || i == 23;
    // The character functions are undefined for negative values, which a plain char may hold.
    const unsigned char c = static_cast<unsigned char>(id[i]);
    if (dash_place ? c != '-' : !std::isxdigit(c)) return {};
    // Lowercasing makes two spellings of one UUID the same key.
    id[i] = static_cast<char>(std::tolower(c));
  }
  return id;
}

CommandReplies::CommandReplies(std::chrono::milliseconds remembered, std::size_t capacity,
                               std::function<Clock::time_point()> now)
    : remembered_(remembered), capacity_(capacity), clock_(std::move(now)) {}

CommandReplies::Clock::time_point CommandReplies::now() const { return clock_ ? clock_() : Clock::now(); }

std::size_t CommandReplies::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

void CommandReplies::answer(const WebRequest& request, WebResponse& response, const Command& command) {
  const std::optional<std::string> given = query_value(request.target, "id");
  if (!given) {
    command(response);
    return;
  }
  const std::string id = normalised_command_id(*given);
  if (id.empty()) {
    refuse_malformed_id(response);
    return;
  }
  std::shared_ptr<Entry> entry;
  {
    std::unique_lock lock(mutex_);
    const Clock::time_point arrived = now();
    const auto known = entries_.find(id);
    // With 60 seconds remembered, a repeat after 59 gets the first reply, and one after 60 runs as
    // new.
    if (known != entries_.end() && arrived - known->second->arrived < remembered_) {
      // This copy keeps the entry alive during the wait, as it may leave the map before the waiter
      // wakes.
      const std::shared_ptr<Entry> first = known->second;
      finished_.wait(lock, [&] { return first->finished; });
      response = first->reply;
      return;
    }
    make_room_locked(arrived);
    if (entries_.size() < capacity_) {
      entry = std::make_shared<Entry>();
      entry->arrived = arrived;
      // Stored under the same lock as the lookup, so two requests with one new id cannot both run.
      entries_[id] = entry;
      order_.emplace_back(id, entry);
    }
  }
  if (!entry) {  // every kept id still runs: serve unremembered rather than refuse
    command(response);
    return;
  }
  try {
    command(response);
  } catch (...) {
    // An exception must still lead to a finished entry, or waiting repeats would never wake.
    response = WebResponse();
    response.status = 500;
  }
  {
    std::lock_guard lock(mutex_);
    entry->reply = response;
    entry->finished = true;
    if (response.nothing_applied) {
      const auto kept = entries_.find(id);
      // The id may have expired and been taken by a newer entry while this command ran; that one
      // must stay.
      if (kept != entries_.end() && kept->second == entry) entries_.erase(kept);
    }
  }
  // Repeats of different ids share this one condition, so all are woken and each checks its own
  // entry.
  finished_.notify_all();
}

void CommandReplies::make_room_locked(Clock::time_point now) {
  // An id forgotten early (nothing applied) or kept again after it expired leaves a
  // stale place in the order: passed over.
  while (!order_.empty()) {
    const auto& [id, placed] = order_.front();
    const auto kept = entries_.find(id);
    if (kept == entries_.end() || kept->second != placed) {
      order_.pop_front();
      continue;
    }
    const bool expired = now - placed->arrived >= remembered_;
    const bool full = entries_.size() >= capacity_;
    // A running entry stays, since its repeats must still find it. A finished one goes when it has
    // expired or its place is needed.
    if (!placed->finished || (!expired && !full)) break;
    entries_.erase(kept);
    order_.pop_front();
  }
}
