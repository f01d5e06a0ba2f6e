#pragma once

#include <string>
#include <vector>

#include "engine/json.h"

// One caster (commentator) of the broadcast.
struct Caster {
  std::string name;
  std::string handle;    // optional, e.g. "@alpha"
  std::string pronouns;  // optional, e.g. "she/her"

  Json to_dict() const;  // {"name"}, with "handle" and "pronouns" only when set
  static Caster from_dict(const Json& object);  // RecordFormatError on a wrong type
  bool operator==(const Caster&) const = default;
};

// The one countdown of the broadcast: off, paused with a time left, or running
// towards a moment of the wall clock (milliseconds since the epoch), so every
// reader counts down by itself and a restart finds it where it was.
struct Countdown {
  bool set = false;
  bool running = false;
  long long ends_at_ms = 0;     // while running
  long long remaining_ms = 0;   // while paused

  long long remaining_at(long long now_ms) const;
  // "mm:ss" of the time left, counted up to the whole second (minutes past 99
  // grow a digit); empty while off.
  std::string text_at(long long now_ms) const;
  // While running: the moment the text next changes; 0 when it never will.
  long long next_change_after(long long now_ms) const;

  // The countdown's commands, at `now_ms`.
  void set_duration(long long duration_ms);  // paused, the duration left
  void set_end(long long ends_at_ms, long long now_ms);  // running towards it
  void start(long long now_ms);
  void pause(long long now_ms);
  void nudge(long long delta_ms, long long now_ms);  // never below zero
  void clear() { *this = Countdown(); }

  // {"running": true, "ends_at_ms": N} or {"running": false, "remaining_ms": N}; null while off.
  Json to_dict() const;
  static Countdown from_dict(const Json& value);
  bool operator==(const Countdown&) const = default;
};

// What the crew puts on air between games: casters, the countdown and the break
// screen's texts.
struct Crew {
  std::vector<Caster> casters;
  std::string break_title;
  std::string break_message;
  Countdown countdown;

  bool operator==(const Crew&) const = default;
};

// The first `count` casters are the label slots and the overlays' order.
inline constexpr std::size_t kCasterSlots = 4;
