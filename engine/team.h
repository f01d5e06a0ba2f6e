#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/json.h"
#include "engine/player.h"

struct Team {
  std::string id;
  std::string name;
  std::string tricode;
  int points = 0;
  std::string logo_big;
  std::string logo_small;
  std::vector<Player> players{};  // the roster; "players" written only when there are any

  // State form when `state`, else the basic form (no "points"); with `b64images`
  // the object also ends with "logo_small_b64" (Base64 text or null).
  Json to_dict(bool state = false, bool b64images = false) const;

  // Keys that are not fields are ignored, missing fields take their defaults,
  // null counts as missing; any other type fails with RecordFormatError.
  static Team from_dict(const Json& object);

  std::string get_name() const;
  std::string get_tricode() const;
  std::string get_display_name() const;

  // Base64 of the small logo file; absent for an empty path, a missing file, a
  // folder or an empty file. A file that exists but cannot be read throws.
  std::optional<std::string> get_logo_b64() const;

  bool operator==(const Team&) const = default;
};
