#pragma once

#include "base/file_errors.h"
#include "engine/errors.h"

#include <string>

// A tournament file that cannot be loaded. The text names the file and what is
// wrong with it; kind() stays the engine error's name when one was the cause
// (RecordFormatError, MatchScheduleDesync), so the error dialog shows that code.
class TournamentFileError : public ZentrelError {
 public:
  TournamentFileError(const std::string& filename, const std::string& problem,
                      std::string cause_kind = "TournamentFileError");
  std::string kind() const override { return kind_; }

 private:
  std::string kind_;
};

// Two matches that cannot trade places: one is finished and the other not.
class MatchesNotReorderable : public ZentrelError {
 public:
  MatchesNotReorderable() : ZentrelError("A finished match and one still to play cannot trade places.") {}
  std::string kind() const override { return "MatchesNotReorderable"; }
};

// A condition that keeps the program from starting (an unreadable config.cfg, a
// broken settings file, a data folder that cannot be made).
class StartupError : public ZentrelError {
 public:
  explicit StartupError(const std::string& message) : ZentrelError(message) {}
  std::string kind() const override { return "StartupError"; }
};

// The web controller could not listen; the window works on without it. Not a
// fault of the program: `advice` tells the operator what to do instead of
// asking for a bug report.
class WebControllerUnavailable : public ZentrelError {
 public:
  // `bind_error` says what the system refused; `port_in_use` when another
  // program (often a second Zentrel) holds the port.
  WebControllerUnavailable(int port, const std::string& bind_error, bool port_in_use);
  std::string kind() const override { return "WebControllerUnavailable"; }
  std::string advice;
};
