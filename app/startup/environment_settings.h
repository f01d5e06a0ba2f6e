#pragma once

#include "base/platform.h"

#include <string>
#include <vector>

// One entry of the program's environment settings: the variables read together
// and what they do, as one sentence.
struct EnvironmentSetting {
  std::vector<std::string> names;
  std::string description;
};

// Whose forms the texts use: Windows cannot hold an empty variable (the value
// "off" stands for one), keeps an installed program's data in %APPDATA%, and sets
// a variable with cmd's `set`.
enum class SystemForms { posix, windows };
inline constexpr SystemForms this_systems_forms = on_windows ? SystemForms::windows : SystemForms::posix;

// Every environment variable the program reads, the registered providers' among
// them, in the order the help, the man page and the README list them. `--help`
// is made from this list; a test holds the man page and the README's table to
// the POSIX one, so none of them can leave one out.
std::vector<EnvironmentSetting> environment_settings(SystemForms forms = this_systems_forms);

// The entries as the help shows them: the names on one line, the description
// below, indented and wrapped. On Windows a note on setting them follows.
std::string environment_help(SystemForms forms = this_systems_forms);
