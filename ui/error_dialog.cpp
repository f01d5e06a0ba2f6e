/*
 * Turns a thrown failure or an error code into a title and a text, logs the message and shows both
 * in a critical dialog. Commands enter through run_guarded(), whose catch blocks pass the failure
 * to report_failure(), and from there it goes to show_error(). compose() picks the wording without
 * logging or showing anything, and error_kind() supplies the name that stands in for the code when
 * there is an exception.
 */
#include "ui/error_dialog.h"

#include "app/startup/app_errors.h"
#include "app/startup/install_settings.h"
#include "base/logger.h"
#include "engine/errors.h"
#include "ui/dialogs.h"
#include "ui/error_catalogue.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <ios>
#include <new>
#include <stdexcept>
#include <system_error>

namespace {

const char kFailureTitle[] = "An unexpected error occurred.";
const char kProviderLine[] = "Please check your tournament code, or tournament configuration.";
const char kFileLine[] = "Please check the file named above, or open another one.";
const char kWebControllerTitle[] = "Web controller not running";
// Ends in "at" because compose() adds a blank and the project's address from the settings.
const char kLogsLine[] = "Please check the logs for more information. Consider logging this as a bug at";

// Stands in for a thrown value that is not a std::exception, so it can be reported like one.
class UnknownFailure : public std::runtime_error {
 public:
  UnknownFailure() : std::runtime_error("A failure of an unknown type was raised.") {}
};

}  // namespace

// The first match wins, so derived types come before their bases: filesystem_error and
// ios_base::failure are both system_errors, and parse_error is a json exception. A plain
// runtime_error matches no test and is named "Exception".
std::string error_kind(const std::exception& failure) {
  if (const auto* own = dynamic_cast<const ZentrelError*>(&failure)) return own->kind();
  if (dynamic_cast<const std::filesystem::filesystem_error*>(&failure)) return "FileSystemError";
  if (dynamic_cast<const std::ios_base::failure*>(&failure)) return "FileError";
  if (dynamic_cast<const std::system_error*>(&failure)) return "SystemError";
  if (dynamic_cast<const nlohmann::json::parse_error*>(&failure)) return "JsonParseError";
  if (dynamic_cast<const nlohmann::json::exception*>(&failure)) return "JsonError";
  if (dynamic_cast<const UnknownFailure*>(&failure)) return "UnknownFailure";
  if (dynamic_cast<const std::invalid_argument*>(&failure)) return "InvalidValue";
  if (dynamic_cast<const std::out_of_range*>(&failure)) return "OutOfRange";
  if (dynamic_cast<const std::bad_alloc*>(&failure)) return "OutOfMemory";
  return "Exception";
}

ErrorReport ErrorDialog::compose(const std::string& error_code, const std::exception* failure,
                                 const std::optional<std::string>& additional_info) const {
  std::string code = error_code;
  ErrorReport report;
  std::optional<std::string> extra_line;
  // A failure takes precedence: its kind replaces the code passed in, and additional_info is not
  // used.
  if (failure) {
    code = error_kind(*failure);
    report.title = kFailureTitle;
    report.logged_message = failure->what();
    if (dynamic_cast<const TournamentProviderFail*>(failure)) {
      extra_line = kProviderLine;
    } else if (dynamic_cast<const TournamentFileError*>(failure)) {
      extra_line = kFileLine;  // the file's content is at fault, not the program
    } else if (const auto* web = dynamic_cast<const WebControllerUnavailable*>(failure)) {
      report.title = kWebControllerTitle;  // the operator's situation, not a crash
      extra_line = web->advice;
    } else {
      extra_line = std::string(kLogsLine) + " " + settings_.project_url;
    }
  } else if (const ErrorText* row = ERRORS.find(code)) {
    report.title = row->title;
    report.logged_message = catalogue_message(*row, settings_.releases_url);
    // An empty text counts as none, so the message does not end in a blank paragraph.
    if (additional_info && !additional_info->empty()) extra_line = additional_info;
  } else {
    // Must be built before the next line overwrites the code: an unlisted code X1 is shown as "The
    // code was X1." under the BAD_UNKNOWN title.
    extra_line = "The code was " + code + ".";
    code = "BAD_UNKNOWN";
    // The catalogue has to keep a BAD_UNKNOWN row, on which this fallback depends.
    const ErrorText& fallback = ERRORS.at(code);
    report.title = fallback.title;
    report.logged_message = fallback.message;
  }
  // The text reads "code: message", then an empty line and the extra line if there is one. The
  // logged message has neither the code nor the extra line.
  report.text = code + ": " + report.logged_message;
  if (extra_line) report.text += "\n\n" + *extra_line;
  return report;
}

void ErrorDialog::show_error(const std::string& error_code, const std::exception* failure,
                             const std::optional<std::string>& additional_info) const {
  const ErrorReport report = compose(error_code, failure, additional_info);
  // Logged first, because the modal dialog holds up this function until it is closed.
  log_.error(report.logged_message);
  dialogs_.critical(QString::fromStdString(report.title), QString::fromStdString(report.text));
}

// A failure ends here and the caller goes on as after a normal return, with nothing to tell it
// that the command stopped halfway.
void ErrorDialog::run_guarded(const std::function<void()>& command) const {
  try {
    command();
  } catch (const std::exception& failure) {
    report_failure(failure);
  } catch (...) {
    report_failure(UnknownFailure());
  }
}

void ErrorDialog::report_failure(const std::exception& failure) const {
  // The code given here is not shown, since compose() puts the failure's kind in its place.
  show_error("EXCEPTION", &failure);
  log_.error(failure.what());
}
