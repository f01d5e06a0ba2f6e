#include "engine/crew.h"

#include <algorithm>

#include "engine/errors.h"
#include "engine/record_reader.h"

Json Caster::to_dict() const {
  Json object = Json::object();
  object["name"] = name;
  if (!handle.empty()) object["handle"] = handle;
  if (!pronouns.empty()) object["pronouns"] = pronouns;
  return object;
}

Caster Caster::from_dict(const Json& object) {
  const RecordReader reader(object, "Caster");
  Caster caster;
  reader.read("name", caster.name);
  reader.read("handle", caster.handle);
  reader.read("pronouns", caster.pronouns);
  return caster;
}

long long Countdown::remaining_at(long long now_ms) const {
  if (!set) return 0;
  return running ? std::max(0LL, ends_at_ms - now_ms) : remaining_ms;
}

std::string Countdown::text_at(long long now_ms) const {
  if (!set) return "";
  const long long seconds = (remaining_at(now_ms) + 999) / 1000;
  const long long minutes = seconds / 60;
  const long long rest = seconds % 60;
  std::string text = minutes < 10 ? "0" + std::to_string(minutes) : std::to_string(minutes);
  text += ':';
  text += static_cast<char>('0' + rest / 10);
  text += static_cast<char>('0' + rest % 10);
  return text;
}

// The text shows the time left counted up to the whole second: it changes
// each time the time left passes a whole number of seconds.
long long Countdown::next_change_after(long long now_ms) const {
  if (!set || !running || now_ms >= ends_at_ms) return 0;
  const long long left = ends_at_ms - now_ms;
  return ends_at_ms - ((left - 1) / 1000) * 1000;
}

void Countdown::set_duration(long long duration_ms) {
  *this = Countdown();
  set = true;
  remaining_ms = std::max(0LL, duration_ms);
}

void Countdown::set_end(long long end_ms, long long now_ms) {
  *this = Countdown();
  set = true;
  running = true;
  ends_at_ms = std::max(end_ms, now_ms);
}

void Countdown::start(long long now_ms) {
  if (!set || running) return;
  running = true;
  ends_at_ms = now_ms + remaining_ms;
  remaining_ms = 0;
}

void Countdown::pause(long long now_ms) {
  if (!set || !running) return;
  remaining_ms = remaining_at(now_ms);
  running = false;
  ends_at_ms = 0;
}

void Countdown::nudge(long long delta_ms, long long now_ms) {
  if (!set) return;
  if (running) {
    ends_at_ms = std::max(now_ms, std::max(ends_at_ms, now_ms) + delta_ms);
  } else {
    remaining_ms = std::max(0LL, remaining_ms + delta_ms);
  }
}

Json Countdown::to_dict() const {
  if (!set) return nullptr;
  Json object = Json::object();
  object["running"] = running;
  if (running) {
    object["ends_at_ms"] = ends_at_ms;
  } else {
    object["remaining_ms"] = remaining_ms;
  }
  return object;
}

namespace {

long long whole_ms(const Json& object, const char* field) {
  const auto found = object.find(field);
  if (found == object.end() || found->is_null()) return 0;
  if (!found->is_number_integer()) throw RecordFormatError("Countdown", field, "must be a whole number");
  return std::max(0LL, found->get<long long>());
}

}  // namespace

Countdown Countdown::from_dict(const Json& value) {
  Countdown countdown;
  if (value.is_null()) return countdown;
  bool running = false;
  RecordReader(value, "Countdown").read("running", running);
  countdown.set = true;
  countdown.running = running;
  if (running) {
    countdown.ends_at_ms = whole_ms(value, "ends_at_ms");
  } else {
    countdown.remaining_ms = whole_ms(value, "remaining_ms");
  }
  return countdown;
}
