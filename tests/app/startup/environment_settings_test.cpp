/*
 * Holds the --help text, the man page and the README to the list that environment_settings()
 * returns. A small parser for each text turns it into the same vector of Entry, so one == compares
 * names, wording and order together. Other tests compare the POSIX and Windows forms, check the
 * line width and look for variables missing from the list. The man page and README are read from
 * the source tree under ZENTREL_SOURCE_DIR, so that tree must be there when the tests run.
 */
#include "app/startup/command_line.h"
#include "app/startup/environment_settings.h"
#include "app/startup/install_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One documented entry: the variables named together and their description.
struct Entry {
  std::vector<std::string> names;
  std::string description;
  bool operator==(const Entry&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Entry.
// Without it a failed comparison would print raw bytes.
void PrintTo(const Entry& entry, std::ostream* out) {
  for (const std::string& name : entry.names) *out << name << " ";
  *out << "-- " << entry.description;
}

// The default suits a comparison with --help, which speaks in the forms of the system it runs on.
std::vector<Entry> from_the_list(SystemForms forms = this_systems_forms) {
  std::vector<Entry> entries;
  for (const EnvironmentSetting& setting : environment_settings(forms)) {
    entries.push_back({setting.names, setting.description});
  }
  return entries;
}

std::string read_source_file(const std::string& relative) {
  std::ifstream file(std::string(ZENTREL_SOURCE_DIR) + "/" + relative);
  // This records a failure but does not stop the test. An unreadable file then gives an empty
  // text, and the comparison that follows fails as well.
  EXPECT_TRUE(file.good()) << "cannot read " << relative;
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> split_names(std::string text, const std::string& separator) {
  std::vector<std::string> names;
  // With ", " as separator, "A, B" yields "A" here, three characters are erased, and the "B" that
  // remains is added after the loop. A text without the separator comes back as a single name.
  for (std::size_t at; (at = text.find(separator)) != std::string::npos; text.erase(0, at + separator.size())) {
    names.push_back(text.substr(0, at));
  }
  names.push_back(text);
  return names;
}

void append_words(std::string& description, const std::string& line) {
  // Dropping the indentation and joining with one space undoes the line wrapping, so texts wrapped
  // at different widths compare equal. A blank line adds nothing.
  const std::size_t start = line.find_first_not_of(' ');
  if (start == std::string::npos) return;
  description += (description.empty() ? "" : " ") + line.substr(start);
}

// "  NAME, NAME" lines, each followed by its indented description, up to an
// empty line.
std::vector<Entry> from_help(const std::string& help) {
  std::vector<Entry> entries;
  bool in_environment = false;
  for (const std::string& line : lines_of(help)) {
    if (line == "Environment:") {
      in_environment = true;
    } else if (line.empty()) {
      in_environment = false;
    } else if (in_environment && line.starts_with("      ") && !entries.empty()) {
      // Six spaces also begin with two, so this case has to come before the one for names, or each
      // description line would start an entry of its own.
      append_words(entries.back().description, line);
    } else if (in_environment && line.starts_with("  ")) {
      entries.push_back({split_names(line.substr(2), ", "), ""});
    }
  }
  return entries;
}

// The roff ENVIRONMENT section: ".TP", then ".B NAME" or ".BR A \", \" B", then
// the description's text lines.
std::vector<Entry> from_man_page(const std::string& page) {
  std::vector<Entry> entries;
  bool in_environment = false;
  bool expect_names = false;
  for (std::string line : lines_of(page)) {
    if (line.starts_with(".SH")) {
      in_environment = line == ".SH ENVIRONMENT";
    } else if (!in_environment) {
      continue;
    } else if (line == ".TP") {
      expect_names = true;
    } else if (expect_names) {
      expect_names = false;
      // Cutting at the first space removes the macro: .BR A ", " B leaves A ", " B, which splits
      // into A and B, and .B NAME leaves NAME.
      const std::string names = line.substr(line.find(' ') + 1);
      entries.push_back({split_names(names, " \", \" "), ""});
    } else if (!entries.empty()) {
      // roff writes a plain minus as \-, which the list holds as "-". The loop ends because the
      // replacement contains no backslash.
      for (std::size_t at; (at = line.find("\\-")) != std::string::npos;) line.replace(at, 2, "-");
      append_words(entries.back().description, line);
    }
  }
  return entries;
}

// The table under "### Environment variables": "| `A`, `B` | description |".
std::vector<Entry> from_readme(const std::string& readme) {
  std::vector<Entry> entries;
  bool in_section = false;
  for (const std::string& line : lines_of(readme)) {
    // Each heading line decides anew, so the next heading of whatever level closes the section.
    if (line.starts_with("#")) in_section = line == "### Environment variables";
    if (!in_section || !line.starts_with("| `")) continue;
    const std::size_t middle = line.find(" | ");
    // In "| `A`, `B` | text |" the middle is at 10, so this takes the eight characters "`A`, `B`"
    // and the description starts at 13.
    std::string names = line.substr(2, middle - 2);
    std::vector<std::string> split = split_names(names, ", ");
    for (std::string& name : split) name = name.substr(1, name.size() - 2);  // the backticks
    std::string description = line.substr(middle + 3);
    // Searching from the end removes the closing bar and leaves a bar inside the description
    // alone.
    description = description.substr(0, description.rfind(" |"));
    entries.push_back({split, description});
  }
  return entries;
}

TEST(EnvironmentSettings, HelpManPageAndReadmeListTheSameVariablesWithTheSameWords) {
  const std::vector<Entry> expected = from_the_list();
  const auto help = command_line_answer({"zentrel", "--help"});
  ASSERT_TRUE(help.has_value());
  EXPECT_EQ(from_help(*help), expected) << *help;
  // The man page and the README's table use the POSIX forms.
  const std::vector<Entry> posix = from_the_list(SystemForms::posix);
  EXPECT_EQ(from_man_page(read_source_file("packaging/zentrel.1")), posix) << "packaging/zentrel.1";
  EXPECT_EQ(from_readme(read_source_file("README.md")), posix) << "README.md, \"Environment variables\"";
}

// Windows cannot hold an empty variable and keeps an installed program's data in
// %APPDATA%: its help says so where the POSIX one speaks of an empty variable and
// XDG_DATA_HOME, and tells how to set one from cmd. Nothing else differs.
TEST(EnvironmentSettings, TheWindowsHelpUsesWindowsForms) {
  // Each description on one line, as wrapping left it.
  const auto unwrapped = [](std::string text) {
    // The seven characters are the line break and the six spaces of indentation. Name lines have
    // two spaces and stay apart, but each is joined to its own description, which is why a form
    // such as "  APPDATA An" can be searched for.
    for (std::size_t at; (at = text.find("\n      ")) != std::string::npos;) text.replace(at, 7, " ");
    return text;
  };
  const std::string posix = unwrapped(environment_help(SystemForms::posix));
  const std::string windows = unwrapped(environment_help(SystemForms::windows));
  struct Form {
    const char* text;
    bool in_posix;
    bool in_windows;
  };
  // Each phrase is looked up in both texts, so a Windows form that slips into the POSIX help fails
  // just as a missing one does.
  for (const Form& form : {Form{"empty turns the check off", true, false},
                           Form{"the value off turns the check off", false, true},
                           Form{"  XDG_DATA_HOME An", true, false}, Form{"$XDG_DATA_HOME/zentrel", true, false},
                           Form{"  APPDATA An", false, true}, Form{"%APPDATA%\\zentrel", false, true},
                           Form{"set ZENTREL_WEB_PORT=8080 and then zentrel", false, true},
                           Form{"the value off stands for one", false, true}}) {
    EXPECT_EQ(posix.find(form.text) != std::string::npos, form.in_posix) << form.text << "\n" << posix;
    EXPECT_EQ(windows.find(form.text) != std::string::npos, form.in_windows) << form.text << "\n" << windows;
  }
  std::vector<Entry> posix_entries = from_the_list(SystemForms::posix);
  std::vector<Entry> windows_entries = from_the_list(SystemForms::windows);
  ASSERT_EQ(posix_entries.size(), windows_entries.size());
  int differing = 0;
  for (std::size_t i = 0; i < posix_entries.size(); ++i) differing += posix_entries[i] == windows_entries[i] ? 0 : 1;
  EXPECT_EQ(differing, 2) << "only the update check's entry and the data folder's differ";
  // A limit of 79 keeps lines off the last column of a terminal 80 wide.
  for (const std::string& line : lines_of(environment_help(SystemForms::windows))) EXPECT_LE(line.size(), 79u) << line;
}

TEST(EnvironmentSettings, HelpWrapsLongDescriptionsWithinTheTerminal) {
  const auto help = command_line_answer({"zentrel", "--help"});
  ASSERT_TRUE(help.has_value());
  const std::string environment = help->substr(help->find("Environment:"));
  for (const std::string& line : lines_of(environment)) EXPECT_LE(line.size(), 79u) << line;
}

TEST(EnvironmentSettings, ListsEveryVariableThatOverridesAnInstallationSetting) {
  std::set<std::string> listed;
  for (const EnvironmentSetting& setting : environment_settings()) listed.insert(setting.names.begin(), setting.names.end());
  // This checks one direction: the list may hold more variables than the installation settings do,
  // and the one below is asked for by name.
  for (const std::string& variable : install_setting_variables()) EXPECT_TRUE(listed.count(variable)) << variable;
  EXPECT_TRUE(listed.count("ZENTREL_WEB_ALLOWED_HOSTS"));
}

}  // namespace
