#pragma once

#include <string>
#include <vector>

// One entry of the program's environment settings: the variables read together
// and what they do, as one sentence.
struct EnvironmentSetting {
  std::vector<std::string> names;
  std::string description;
};

// Every environment variable the program reads, the registered providers' among
// them, in the order the help, the man page and the README list them. `--help`
// is made from this list; a test holds the man page and the README's table to
// it, so none of them can leave one out.
std::vector<EnvironmentSetting> environment_settings();

// The entries as the help shows them: the names on one line, the description
// below, indented and wrapped.
std::string environment_help();
