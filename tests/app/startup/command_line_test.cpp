/*
 * Checks which command lines get a text answer in place of a normal run, and that the help text
 * names the options and environment variables a user may need.
 */
#include "app/startup/command_line.h"

#include "base/platform.h"
#include "base/version.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The answer is compared whole, so the line break at the end is part of what is expected.
const std::string VERSION_LINE = std::string("zentrel ") + PROGRAM_VERSION + "\n";

TEST(CommandLineAnswer, AnswersOnlyTheProgramsOwnOptionsAndLeavesTheRestToQt) {
  struct Case {
    QStringList arguments;
    std::optional<std::string> answer;  // nullopt: a normal run
  };
  // Each list begins with the program's name, as argv does. After "--" the rest is positional, so
  // a "--version" there is no option and the run is a normal one.
  const std::vector<Case> cases = {
      {{"zentrel"}, std::nullopt},
      {{"zentrel", "--version"}, VERSION_LINE},
      {{"zentrel", "-v"}, VERSION_LINE},
      {{"zentrel", "-platform", "offscreen", "--version"}, VERSION_LINE},
      {{"zentrel", "-platform", "offscreen", "-style", "fusion", "-qwindowgeometry", "800x600"}, std::nullopt},
      // Read as compacted short options, these would hold -v and -h.
      {{"zentrel", "-reverse"}, std::nullopt},
      {{"zentrel", "-nograb", "-graphicssystem", "raster"}, std::nullopt},
      {{"zentrel", "--unknown-to-us=1", "positional"}, std::nullopt},
      {{"zentrel", "--", "--version"}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(command_line_answer(c.arguments), c.answer) << c.arguments.join(' ').toStdString();
  }
}

TEST(CommandLineAnswer, HelpListsTheOptionsAndTheEnvironmentSettings) {
  // Both spellings are tried behind a Qt option with a value, which must not hide them.
  for (const char* option : {"--help", "-h"}) {
    const auto help = command_line_answer({"zentrel", "-platform", "offscreen", option});
    ASSERT_TRUE(help.has_value()) << option;
    // The last name depends on the system, since the data folder comes from APPDATA on Windows and
    // from XDG_DATA_HOME elsewhere.
    for (const char* named : {"-h, --help", "-v, --version", "-platform", "ZENTREL_WEB_PORT", "ZENTREL_WEB_HOST",
                              "ZENTREL_CHALLONGE_API", "ZENTREL_FACEIT_API", "ZENTREL_VERSION_URL",
                              "ZENTREL_RELEASES_URL", "ZENTREL_PROJECT_URL", "ZENTREL_CHALLONGE_FALLBACK_KEY",
                              on_windows ? "APPDATA" : "XDG_DATA_HOME"}) {
      EXPECT_NE(help->find(named), std::string::npos) << option << " lacks " << named << ":\n" << *help;
    }
  }
}

}  // namespace
