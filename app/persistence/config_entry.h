#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/json.h"

// One key of config.cfg that the program reads as one type. A value of another
// type is kept as the file held it, so it is written back unchanged until the
// program sets the key; meanwhile the program sees no value.
template <typename T>
class ConfigEntry {
 public:
  using value_type = T;

  bool present() const { return !std::holds_alternative<std::monostate>(held_); }
  std::optional<T> value() const {
    if (const T* typed = std::get_if<T>(&held_)) return *typed;
    return std::nullopt;
  }
  void set(T value) { held_ = std::move(value); }
  void clear() { held_ = std::monostate{}; }

  void read(const Json& json) {
    if (has_type(json)) {
      held_ = json.get<T>();
    } else {
      held_ = json;
    }
  }
  Json json() const {
    if (const T* typed = std::get_if<T>(&held_)) return Json(*typed);
    if (const Json* kept = std::get_if<Json>(&held_)) return *kept;
    return Json();
  }

  bool operator==(const ConfigEntry&) const = default;

 private:
  static bool has_type(const Json& json) {
    if constexpr (std::is_same_v<T, bool>) {
      return json.is_boolean();
    } else {
      static_assert(std::is_same_v<T, std::string>);
      return json.is_string();
    }
  }

  std::variant<std::monostate, T, Json> held_;
};
