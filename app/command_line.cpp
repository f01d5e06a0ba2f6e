/*
 * Turns the command line into a text to print when help or version is asked for, and into nothing
 * when neither is given. arguments_of() makes the Qt list that command_line_answer() parses. The
 * help text is put together from the same option objects the parser uses, so names and
 * descriptions are written in one place.
 */
#include "app/command_line.h"

#include "base/version.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace {

const char* const HELP_INTRODUCTION =
    "Usage: zentrel [options] [Qt options]\n"
    "Runs the results side of a small esports tournament on air: the operator window,\n"
    "the web controller and the folder of stream labels.\n";

const char* const HELP_ENVIRONMENT =
    "\n"
    "Other arguments go to Qt, for example -platform offscreen to run without a display.\n"
    "\n"
    "Environment:\n"
    "  ZENTREL_WEB_HOST, ZENTREL_WEB_PORT\n"
    "      address of the web controller (default 0.0.0.0 and 8000)\n"
    "  ZENTREL_CHALLONGE_API, ZENTREL_FACEIT_API\n"
    "      base URLs of the provider APIs\n"
    "  ZENTREL_VERSION_URL\n"
    "      remote version file of the update check; empty turns the check off\n"
    "  ZENTREL_RELEASES_URL, ZENTREL_PROJECT_URL\n"
    "      releases page of the update notice, project page of error dialogs\n"
    "  ZENTREL_CHALLONGE_FALLBACK_KEY\n"
    "      Challonge key when neither config.cfg nor the key file has one\n"
    "  XDG_DATA_HOME\n"
    "      an installed Zentrel keeps its data in $XDG_DATA_HOME/zentrel\n"
    "      (default ~/.local/share/zentrel)\n"
    "  QT_QPA_PLATFORM\n"
    "      the Qt platform, as -platform\n";

QString option_names(const QCommandLineOption& option) {
  QStringList names;
  // One-letter names get one dash and longer ones two, so the help reads "-h, --help".
  for (const QString& name : option.names()) names << (name.size() == 1 ? "-" : "--") + name;
  return names.join(", ");
}

std::string help_text(const QList<QCommandLineOption>& options) {
  QString text = QString(HELP_INTRODUCTION) + "\nOptions:\n";
  for (const QCommandLineOption& option : options) {
    // Pads the names to 15 columns: "-h, --help" has 10 characters and gets 5 spaces. A longer
    // list of names is not cut but would touch its description.
    text += "  " + option_names(option).leftJustified(15) + option.description() + "\n";
  }
  return text.toStdString() + HELP_ENVIRONMENT;
}

}  // namespace

QStringList arguments_of(int argc, char** argv) {
  QStringList arguments;
  // argv[0] stays in the list, since QCommandLineParser::parse() takes the first element as the
  // program name and not as an option.
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

std::optional<std::string> command_line_answer(const QStringList& arguments) {
  const QCommandLineOption help({"h", "help"}, "Show this help and exit.");
  const QCommandLineOption version({"v", "version"}, "Show the version and exit.");
  QCommandLineParser parser;
  // Qt's own options are single-dash words (-platform, -reverse): read as
  // compacted short options, -reverse would hold -v.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.addOption(help);
  parser.addOption(version);
  parser.parse(arguments);  // false for Qt's options, which are not ours to refuse
  // Help is checked first, so it wins when both options are given.
  if (parser.isSet(help)) return help_text({help, version});
  if (parser.isSet(version)) return std::string("zentrel ") + PROGRAM_VERSION + "\n";
  return std::nullopt;
}
