#pragma once

#include <array>
#include <string>

#include "engine/json.h"

struct Game {
  std::string match;
  int winner = 3;
  std::array<int, 2> scores{0, 0};  // never changed; kept for the file
  std::string pick;  // what it was played on; written only when set

  Json to_dict() const;
  static Game from_dict(const Json& object);

  bool operator==(const Game&) const = default;
};
