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

void PrintTo(const Entry& entry, std::ostream* out) {
  for (const std::string& name : entry.names) *out << name << " ";
  *out << "-- " << entry.description;
}

std::vector<Entry> from_the_list() {
  std::vector<Entry> entries;
  for (const EnvironmentSetting& setting : environment_settings()) entries.push_back({setting.names, setting.description});
  return entries;
}

std::string read_source_file(const std::string& relative) {
  std::ifstream file(std::string(ZENTREL_SOURCE_DIR) + "/" + relative);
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
  for (std::size_t at; (at = text.find(separator)) != std::string::npos; text.erase(0, at + separator.size())) {
    names.push_back(text.substr(0, at));
  }
  names.push_back(text);
  return names;
}

void append_words(std::string& description, const std::string& line) {
  const std::size_t start = line.find_first_not_of(' ');
  if (start == std::string::npos) return;
  description += (description.empty() ? "" : " ") + line.substr(start);
}

// "  NAME, NAME" lines, each followed by its indented description.
std::vector<Entry> from_help(const std::string& help) {
  std::vector<Entry> entries;
  bool in_environment = false;
  for (const std::string& line : lines_of(help)) {
    if (line == "Environment:") {
      in_environment = true;
    } else if (in_environment && line.starts_with("      ") && !entries.empty()) {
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
      const std::string names = line.substr(line.find(' ') + 1);
      entries.push_back({split_names(names, " \", \" "), ""});
    } else if (!entries.empty()) {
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
    if (line.starts_with("#")) in_section = line == "### Environment variables";
    if (!in_section || !line.starts_with("| `")) continue;
    const std::size_t middle = line.find(" | ");
    std::string names = line.substr(2, middle - 2);
    std::vector<std::string> split = split_names(names, ", ");
    for (std::string& name : split) name = name.substr(1, name.size() - 2);  // the backticks
    std::string description = line.substr(middle + 3);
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
  EXPECT_EQ(from_man_page(read_source_file("packaging/zentrel.1")), expected) << "packaging/zentrel.1";
  EXPECT_EQ(from_readme(read_source_file("README.md")), expected) << "README.md, \"Environment variables\"";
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
  for (const std::string& variable : install_setting_variables()) EXPECT_TRUE(listed.count(variable)) << variable;
  EXPECT_TRUE(listed.count("ZENTREL_WEB_ALLOWED_HOSTS"));
}

}  // namespace
