#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "base/logger.h"

class Dialogs;
struct InstallSettings;

// What the error dialog shows and what goes to the log before it opens.
struct ErrorReport {
  std::string title;
  std::string text;            // "{code}: {message}", then a blank line and the extra line if any
  std::string logged_message;  // the message alone
};

// The short name shown as the code of a failure: the program's own errors name
// their kind; the platform's get readable names of their own: "FileSystemError",
// "FileError" (streams), "SystemError", "JsonParseError", "JsonError",
// "InvalidValue", "OutOfRange", "OutOfMemory", "UnknownFailure" (not a
// std::exception at all) and "Exception" for any other.
std::string error_kind(const std::exception& failure);

// The error dialog and the guard around window commands.
class ErrorDialog {
 public:
  ErrorDialog(Dialogs& dialogs, const InstallSettings& settings, Logger log)
      : dialogs_(dialogs), settings_(settings), log_(std::move(log)) {}

  // The dialog's title and text for a catalogue code, or for a failure (which,
  // when given, decides everything; the code and extra line are then unused).
  ErrorReport compose(const std::string& error_code, const std::exception* failure,
                      const std::optional<std::string>& additional_info) const;

  // Logs the message at ERROR, then shows the modal dialog and returns once the
  // operator has closed it.
  void show_error(const std::string& error_code = "UNKNOWN", const std::exception* failure = nullptr,
                  const std::optional<std::string>& additional_info = std::nullopt) const;

  // The guarded form of `command`: any failure becomes the dialog (code
  // "EXCEPTION" with the failure) and, after it closes, the failure's text logged
  // at ERROR once more; the failure travels no further. Guards nest: the innermost
  // guard reports, and its caller goes on.
  template <typename Command>
  auto frontend_function(Command command) const {
    return [this, command = std::move(command)](auto&&... arguments) -> void {
      run_guarded([&] { command(std::forward<decltype(arguments)>(arguments)...); });
    };
  }

  void run_guarded(const std::function<void()>& command) const;

 private:
  void report_failure(const std::exception& failure) const;

  Dialogs& dialogs_;
  const InstallSettings& settings_;
  const Logger log_;
};
