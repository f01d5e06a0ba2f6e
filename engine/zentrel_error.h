#pragma once

#include <stdexcept>
#include <string>

// Base of every failure the program raises itself. kind() is the short name the
// error dialog shows as the code (the class name for the engine's error types).
class ZentrelError : public std::runtime_error {
 public:
  explicit ZentrelError(const std::string& message) : std::runtime_error(message) {}
  virtual std::string kind() const = 0;
  std::string message() const { return what(); }
};
