/*
 * Answers --help and --version from the argument list alone, before a Qt application is built.
 * arguments_of() turns argv into text, and command_line_answer() parses it and returns what to
 * print, or nothing when the program should start as usual.
 */
#include "app/startup/command_line.h"

#include "app/startup/environment_settings.h"
#include "base/version.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace {

const char* const HELP_INTRODUCTION =
    "Usage: zentrel [options] [Qt options]\n"
    "Runs the results side of a small esports tournament on air: the operator window,\n"
    "the web controller and the folder of stream labels.\n";

const char* const HELP_OTHER_ARGUMENTS =
    "\n"
    "Other arguments go to Qt, for example -platform offscreen to run without a display.\n"
    "\n"
    "Environment:\n";

QString option_names(const QCommandLineOption& option) {
  QStringList names;
  // One-letter names get one dash, longer ones two: "h" and "help" become "-h, --help".
  for (const QString& name : option.names()) names << (name.size() == 1 ? "-" : "--") + name;
  return names.join(", ");
}

std::string help_text(const QList<QCommandLineOption>& options) {
  QString text = QString(HELP_INTRODUCTION) + "\nOptions:\n";
  for (const QCommandLineOption& option : options) {
    // Padding to 15 columns lines up the descriptions: "-h, --help" is 10 characters and gets 5
    // spaces, "-v, --version" is 13 and gets 2.
    text += "  " + option_names(option).leftJustified(15) + option.description() + "\n";
  }
  return text.toStdString() + HELP_OTHER_ARGUMENTS + environment_help();
}

}  // namespace

QStringList arguments_of(int argc, char** argv) {
  QStringList arguments;
  // argv[0] stays in the list, because the parser takes the first entry as the program's name.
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
  // Help wins when both options are given.
  if (parser.isSet(help)) return help_text({help, version});
  if (parser.isSet(version)) return std::string("zentrel ") + PROGRAM_VERSION + "\n";
  return std::nullopt;
}
