/*
 * Checks how failures become a title, a text and log lines. A table of cases covers compose(),
 * which works from a catalogue code or, for "EXCEPTION", from the failure passed with it; further
 * tests cover error_kind() and the catalogue itself. The reporting tests then run guarded commands
 * that throw, and look at the dialogs shown, the log and what the caller could still do
 * afterwards. Scripted dialogs record each message and can run a hook while one is open, which
 * makes the order of logging and showing visible.
 */
#include "window_fixture.h"

#include "app/startup/app_errors.h"
#include "base/platform.h"
#include "engine/errors.h"
#include "ui/error_catalogue.h"
#include "ui/error_dialog.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// The expected texts of the failure cases are put together from these lines, so a change of
// wording in the dialog needs the same change here.
const std::string kLogsLine =
    "Please check the logs for more information. Consider logging this as a bug at https://zentrel.example/project";
const std::string kProviderLine = "Please check your tournament code, or tournament configuration.";
const std::string kFileLine = "Please check the file named above, or open another one.";
// How the advice sets a variable for one run, in the system's own shell.
const std::string kPortExample = on_windows
                                     ? "for example, in a Command Prompt: set ZENTREL_WEB_PORT=8080 and then zentrel"
                                     : "for example: ZENTREL_WEB_PORT=8080 zentrel";

// A provider failure of a more specific kind still counts as a provider failure.
class ChallongeTimeout : public TournamentProviderFail {
 public:
  // This class's own name must not show up in the message: "derived_provider_failure" expects the
  // kind "TournamentProviderFail" and the provider advice.
  ChallongeTimeout() : TournamentProviderFail("load", "challonge", "abc123") {}
};

// Failures are made on demand by a function, since GoogleTest copies the parameters and a
// unique_ptr cannot be copied. The pointer keeps the exact type of the exception, which decides
// its kind and the advice.
struct ComposeCase {
  const char* name;
  std::string code;
  std::function<std::unique_ptr<std::exception>()> failure;  // null: no failure
  std::optional<std::string> extra;
  std::string title;
  std::function<std::string()> text;
};
void PrintTo(const ComposeCase& c, std::ostream* os) { *os << c.name; }

// WindowTest is already a test fixture, so only the parameter interface is added. TestWithParam
// would bring in the Test base class a second time.
class ErrorComposition : public WindowTest, public ::testing::WithParamInterface<ComposeCase> {};

// Takes the expected wording from an equal exception, so the cases check how the text is put
// together and not the wording of each what().
std::string what_of(const std::exception& failure) { return failure.what(); }

}  // namespace

TEST_P(ErrorComposition, TitleAndTextFollowTheCodeOrTheFailure) {
  const ComposeCase& compose_case = GetParam();
  ErrorDialog dialog(dialogs_, settings_, log_);
  // Owned here because compose() gets a bare pointer; it stays null for the cases that have only a
  // code.
  const std::unique_ptr<std::exception> failure = compose_case.failure ? compose_case.failure() : nullptr;

  const ErrorReport report = dialog.compose(compose_case.code, failure.get(), compose_case.extra);

  EXPECT_EQ(report.title, compose_case.title);
  EXPECT_EQ(report.text, compose_case.text());
}

// The texts share one shape: a code or kind, a colon and the message, then, if there is more to
// say, a blank line and the extra line or the advice. The extra line counts only with a known
// code; the case for a failure and the one for an unknown code both pass one to show that it is
// dropped.
INSTANTIATE_TEST_SUITE_P(
    ErrorDialog, ErrorComposition,
    ::testing::Values(
        ComposeCase{"known_code", "SAME_TEAM_BOTH_SIDES", nullptr, std::nullopt, "Team vs itself?",
                    [] { return std::string("SAME_TEAM_BOTH_SIDES: A team can't play against itself."); }},
        ComposeCase{"known_code_with_extra_line", "CANT_USE_TBD_HERE", nullptr, "Match 3 has started.",
                    "TBD team not allowed.",
                    [] {
                      return std::string(
                          "CANT_USE_TBD_HERE: Can't set a match that's already happened or is in progress to "
                          "contain a TBD team.\n\nMatch 3 has started.");
                    }},
        ComposeCase{"default_code", "UNKNOWN", nullptr, std::nullopt, "Unexpected error!",
                    [] { return std::string("UNKNOWN: ZENTREL encountered an error, and could not determine why."); }},
        ComposeCase{"unknown_code", "NO_SUCH_CODE", nullptr, "ignored for an unknown code", "Unexpected error!",
                    [] {
                      // A code the catalogue lacks is shown under BAD_UNKNOWN, and the wrong code
                      // is named where the extra line would have stood.
                      return std::string(
                          "BAD_UNKNOWN: ZENTREL encountered an error. Additionally, the error code it tried to "
                          "display is not valid.\n\nThe code was NO_SUCH_CODE.");
                    }},
        ComposeCase{"update_notice_names_the_releases_page", "CLIENT_OUT_OF_DATE", nullptr, std::nullopt,
                    "New Update Available!",
                    [] {
                      return std::string(
                          "CLIENT_OUT_OF_DATE: Get new features, bugfixes, and more in our latest update, available "
                          "at https://zentrel.example/releases");
                    }},
        ComposeCase{"engine_failure", "EXCEPTION", [] { return std::make_unique<ResourceNotFound>("team", "t9"); },
                    "extra lines are ignored with a failure", "An unexpected error occurred.",
                    [] { return "ResourceNotFound: " + what_of(ResourceNotFound("team", "t9")) + "\n\n" + kLogsLine; }},
        ComposeCase{"provider_failure", "EXCEPTION",
                    [] { return std::make_unique<TournamentProviderFail>("load", "faceit", "xyz"); }, std::nullopt,
                    "An unexpected error occurred.",
                    [] {
                      return "TournamentProviderFail: " + what_of(TournamentProviderFail("load", "faceit", "xyz")) +
                             "\n\n" + kProviderLine;
                    }},
        ComposeCase{"derived_provider_failure", "EXCEPTION", [] { return std::make_unique<ChallongeTimeout>(); },
                    std::nullopt, "An unexpected error occurred.",
                    [] { return "TournamentProviderFail: " + what_of(ChallongeTimeout()) + "\n\n" + kProviderLine; }},
        ComposeCase{"file_failure", "EXCEPTION",
                    [] { return std::make_unique<TournamentFileError>("/data/finals.json", "it is empty"); },
                    std::nullopt, "An unexpected error occurred.",
                    [] {
                      return "TournamentFileError: " + what_of(TournamentFileError("/data/finals.json", "it is empty")) +
                             "\n\n" + kFileLine;
                    }},
        ComposeCase{"file_failure_caused_by_a_record", "EXCEPTION",
                    [] {
                      return std::make_unique<TournamentFileError>("/data/finals.json", "entry 1", "RecordFormatError");
                    },
                    std::nullopt, "An unexpected error occurred.",
                    [] {
                      // The third argument names the cause, and that name takes the place of
                      // "TournamentFileError" at the front. The advice stays that for files, so it
                      // does not follow the name shown.
                      return "RecordFormatError: " +
                             what_of(TournamentFileError("/data/finals.json", "entry 1", "RecordFormatError")) +
                             "\n\n" + kFileLine;
                    }},
        // Operator situations: what to do, never a bug report.
        ComposeCase{"web_controller_port_in_use", "EXCEPTION",
                    [] {
                      // The last argument tells that the port is in use. With true, the text is
                      // built from the number 8000 and the given reason is not repeated.
                      return std::make_unique<WebControllerUnavailable>(
                          8000, "port 8000 on 0.0.0.0 cannot be opened: Address already in use.", true);
                    },
                    std::nullopt, "Web controller not running",
                    [] {
                      return std::string(
                          "WebControllerUnavailable: Port 8000 is already in use by another program (perhaps "
                          "another Zentrel), so the web controller for phones and browsers is not running. The "
                          "window works on as usual without it; only the remote is missing.\n\nTo use another "
                          "port, quit Zentrel and start it again with the environment variable ZENTREL_WEB_PORT "
                          "set, " +
                          kPortExample);
                    }},
        ComposeCase{"web_controller_address_refused", "EXCEPTION",
                    [] {
                      // With false, the reason is quoted as it stands, and the advice speaks of
                      // the address as well as the port, since another port alone may not help.
                      return std::make_unique<WebControllerUnavailable>(
                          80, "port 80 on 0.0.0.0 cannot be opened: Permission denied.", false);
                    },
                    std::nullopt, "Web controller not running",
                    [] {
                      return std::string(
                          "WebControllerUnavailable: The web controller for phones and browsers could not start: "
                          "port 80 on 0.0.0.0 cannot be opened: Permission denied. The window works on as usual "
                          "without it; only the remote is missing.\n\nChoose another address or port with the "
                          "environment variables ZENTREL_WEB_HOST and ZENTREL_WEB_PORT, " +
                          kPortExample);
                    }},
        ComposeCase{"failure_without_text", "EXCEPTION", [] { return std::make_unique<std::runtime_error>(""); },
                    std::nullopt, "An unexpected error occurred.",
                    [] { return "Exception: \n\n" + kLogsLine; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ErrorKind, PlatformFailuresGetShortReadableKinds) {
  // Several of these types derive from one another: parse_error is a json exception,
  // filesystem_error is a system_error, and system_error is a runtime_error. The special kind has
  // to be recognised before its base, or the short name would be too general.
  const auto parse_failure = [] {
    try {
      const nlohmann::json parsed = nlohmann::json::parse("{broken");
      return parsed.dump();
    } catch (const nlohmann::json::parse_error& failure) {
      return std::string(error_kind(failure));
    }
    // Reached only if nothing was thrown. The text matches none of the expected kinds, so a
    // missing exception fails the check below instead of passing unnoticed.
    return std::string("no failure");
  }();
  // Asking a JSON string for an int throws a type_error, which has no name of its own and falls
  // under the general "JsonError".
  const auto type_failure = [] {
    try {
      (void)nlohmann::json("text").get<int>();
    } catch (const nlohmann::json::exception& failure) {
      return std::string(error_kind(failure));
    }
    return std::string("no failure");
  }();
  EXPECT_EQ(parse_failure, "JsonParseError");
  EXPECT_EQ(type_failure, "JsonError");
  EXPECT_EQ(error_kind(std::filesystem::filesystem_error("copy", std::make_error_code(std::errc::io_error))),
            "FileSystemError");
  EXPECT_EQ(error_kind(std::invalid_argument("stoi")), "InvalidValue");
  EXPECT_EQ(error_kind(std::out_of_range("at")), "OutOfRange");
  EXPECT_EQ(error_kind(std::system_error(std::make_error_code(std::errc::broken_pipe))), "SystemError");
  EXPECT_EQ(error_kind(std::runtime_error("x")), "Exception");
  EXPECT_EQ(error_kind(ScheduleError(4)), "ScheduleError");
}

TEST(ErrorCatalogue, HoldsFourteenCodes) {
  // Adding or removing a code means changing this number too. "EXCEPTION" must stay out of the
  // catalogue, since its text comes from the failure.
  EXPECT_EQ(ERRORS.size(), 14u);
  EXPECT_FALSE(ERRORS.contains("EXCEPTION"));
  EXPECT_EQ(ERRORS.at("FACEIT_STATUS").title, "Tournament Error.");
}

using ErrorReporting = WindowTest;

TEST_F(ErrorReporting, TheMessageIsLoggedBeforeTheDialogOpensNoticesToo) {
  ErrorDialog dialog(dialogs_, settings_, log_);
  std::vector<std::string> lines_while_open;
  // The hook copies the log while the message is open. The same single line then and at the end
  // shows that it was written before the dialog and not again after it.
  dialogs_.while_message_open = [&] { lines_while_open = log_lines(); };

  dialog.show_error("CHALLONGE_WARNING");

  ASSERT_EQ(dialogs_.messages().size(), 1u);
  EXPECT_EQ(dialogs_.messages()[0].kind, ScriptedDialogs::Kind::Critical);
  EXPECT_EQ(dialogs_.messages()[0].title, "Please read!");
  // The log gets the catalogue's message alone, without the code that the dialog's text puts in
  // front.
  const std::string logged = "zentrel_main - ERROR - " + ERRORS.at("CHALLONGE_WARNING").message;
  EXPECT_EQ(lines_while_open, std::vector<std::string>{logged});
  EXPECT_EQ(log_lines(), std::vector<std::string>{logged});
}

TEST_F(ErrorReporting, AGuardedFailureShowsOneDialogBetweenTwoIdenticalLogLinesAndKeepsEarlierChanges) {
  ErrorDialog dialog(dialogs_, settings_, log_);
  std::size_t lines_while_open = 0;
  dialogs_.while_message_open = [&] { lines_while_open = log_lines().size(); };
  int steps_done = 0;
  bool caller_went_on = false;

  // frontend_function returns a wrapped command and does not run it; the empty brackets at the end
  // make the call.
  dialog.frontend_function([&] {
    ++steps_done;
    // The count must end at 1: the step before the throw is kept, as the guard undoes nothing, and
    // the step after it never runs.
    throw ResourceNotFound("match", "m7");
    ++steps_done;
  })();
  caller_went_on = true;

  EXPECT_EQ(steps_done, 1);
  EXPECT_TRUE(caller_went_on);
  ASSERT_EQ(dialogs_.messages().size(), 1u);
  EXPECT_EQ(dialogs_.messages()[0].title, "An unexpected error occurred.");
  // rfind with position 0 looks at the start of the text only, so this checks for a prefix.
  EXPECT_EQ(dialogs_.messages()[0].text.toStdString().rfind("ResourceNotFound: ", 0), 0u);
  const std::string line = "zentrel_main - ERROR - " + what_of(ResourceNotFound("match", "m7"));
  // One line is written before the dialog opens and an equal one after it closes, so the hook sees
  // 1 and the end of the test 2.
  EXPECT_EQ(log_lines(), (std::vector<std::string>{line, line}));
  EXPECT_EQ(lines_while_open, 1u);
}

TEST_F(ErrorReporting, TheInnermostGuardReportsAndTheOuterCommandGoesOn) {
  ErrorDialog dialog(dialogs_, settings_, log_);
  std::vector<int> steps;
  dialog.run_guarded([&] {
    steps.push_back(1);
    // The inner guard reports the failure and returns normally, so the outer command goes on to
    // step 2 and its own guard has nothing to report. That is why there is just one dialog.
    dialog.run_guarded([&] { throw std::runtime_error("inner step failed"); });
    steps.push_back(2);
  });
  EXPECT_EQ(steps, (std::vector<int>{1, 2}));
  ASSERT_EQ(dialogs_.messages().size(), 1u);
  EXPECT_EQ(dialogs_.messages()[0].text.toStdString(), "Exception: inner step failed\n\n" + kLogsLine);
}

TEST_F(ErrorReporting, GuardedCommandsReceiveTheirArgumentsAndSurviveAnyThrownValue) {
  ErrorDialog dialog(dialogs_, settings_, log_);
  int received = 0;
  dialog.frontend_function([&](int value) { received = value; })(7);
  EXPECT_EQ(received, 7);

  // An int is not a std::exception and has no what(), so the guard needs a catch for everything
  // else, reported as "UnknownFailure".
  dialog.run_guarded([] { throw 42; });
  ASSERT_EQ(dialogs_.messages().size(), 1u);
  EXPECT_EQ(dialogs_.messages()[0].text.toStdString().rfind("UnknownFailure: ", 0), 0u);
}

TEST_F(ErrorReporting, AWindowCommandThatFailsIsReportedByTheWindowsGuard) {
  Ui& window = open_window();
  // "win" is taken out of the current points and of the defaults alike, so the window has no such
  // value to show and its command fails.
  tournament_.pts_config.erase("win");
  tournament_.default_pts_config.erase("win");

  window.set_config_ui();  // guarded

  ASSERT_EQ(dialogs_.messages().size(), 1u);
  EXPECT_EQ(dialogs_.messages()[0].title, "An unexpected error occurred.");
  // Two equal lines and one dialog are the pattern of a single guard. Had a second guard reported
  // the same failure, there would be more of both.
  EXPECT_EQ(error_log_lines().size(), 2u);
  EXPECT_EQ(error_log_lines()[0], error_log_lines()[1]);
}
