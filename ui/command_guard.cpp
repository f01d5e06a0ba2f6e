/*
 * Gives a failing command one of two endings: a log line that stops the failure, or a dialog for
 * failures with a refusal code.
 */
#include "ui/command_guard.h"

#include "ui/error_dialog.h"
#include "ui/refusal_codes.h"

#include <optional>

void run_logged(const Logger& log, const std::string& command_name, const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& failure) {
    log.error(command_name + " failed: " + error_kind(failure) + ": " + failure.what());
  } catch (...) {
    log.error(command_name + " failed with a failure of an unknown type.");
  }
}

void show_refusal(const ErrorDialog& errors, const std::exception& refusal) {
  const std::optional<std::string> code = refusal_code(refusal);
  // Rethrows the exception being handled with its own type; with none in flight this would end the
  // program.
  if (!code) throw;
  errors.show_error(*code);
}
