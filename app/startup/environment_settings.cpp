/*
 * Builds the list of environment variables and turns it into the text of the help.
 * environment_settings puts fixed entries together with ones taken from the import providers, so a
 * newly registered provider shows up without a change here. environment_help then prints each
 * entry as a line of names above a wrapped description. The forms argument picks the POSIX or the
 * Windows wording, so either text can be made on either system.
 */
#include "app/startup/environment_settings.h"

#include "app/imports/import_providers.h"

#include <sstream>

namespace {

constexpr std::size_t kHelpWidth = 79;
const std::string kDescriptionIndent = "      ";

// How the list is used from cmd, which cannot hold an empty variable.
const char* const kWindowsNote =
    "\n"
    "Set them in a Command Prompt before starting Zentrel from it, for example\n"
    "set ZENTREL_WEB_PORT=8080 and then zentrel. Windows cannot hold an empty\n"
    "variable: the value off stands for one.\n";

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// Breaks the text between words and indents each line. Splitting with >> folds runs of spaces and
// line breaks into single spaces, so a description's own layout is lost.
std::string wrapped(const std::string& text) {
  std::istringstream words(text);
  std::string result;
  std::string line;
  std::string word;
  while (words >> word) {
    // The 1 is the space before the word. With the indent of 6, a line of 68 and a word of 4 make
    // 79 and still fit; a word of 5 starts a new line. The test for an empty line lets a word too
    // long for any line stand alone, with no blank line before it.
    if (!line.empty() && kDescriptionIndent.size() + line.size() + 1 + word.size() > kHelpWidth) {
      result += kDescriptionIndent + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) result += kDescriptionIndent + line + "\n";
  return result;
}

// "A, B and C"
std::string listed(const std::vector<std::string>& words) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    text += (i == 0 ? "" : i + 1 == words.size() ? " and " : ", ") + words[i];
  }
  return text;
}

// One entry for every provider's API base URL.
EnvironmentSetting provider_apis() {
  // One loop gathers the variables and the provider names, so both keep the same order.
  EnvironmentSetting apis;
  std::vector<std::string> names;
  for (const ImportProvider& provider : import_providers()) {
    apis.names.push_back(provider.api.variable);
    names.push_back(provider.name);
  }
  apis.description = "Base URLs of the " + listed(names) + " APIs.";
  return apis;
}

}  // namespace

std::vector<EnvironmentSetting> environment_settings(SystemForms forms) {
  const bool windows = forms == SystemForms::windows;
  std::vector<EnvironmentSetting> settings = {
      {{"ZENTREL_WEB_HOST", "ZENTREL_WEB_PORT"}, "Address and port of the web controller (default 0.0.0.0 and 8000)."},
      {{"ZENTREL_WEB_ALLOWED_HOSTS"},
       "More host names that the web controller answers to besides this machine's own, comma-separated."},
      provider_apis(),
      {{"ZENTREL_VERSION_URL"}, std::string("Remote version file of the update check; ") +
                                    (windows ? "the value off" : "empty") + " turns the check off."},
      {{"ZENTREL_RELEASES_URL", "ZENTREL_PROJECT_URL"},
       "Releases page shown by the update notice; project page named in error dialogs."},
  };
  for (const ImportProvider& provider : import_providers()) {
    // A provider without a key gets no entry of its own; its API variable is in the shared one
    // above.
    if (provider.key) settings.push_back({{provider.key->fallback.variable}, provider.key->fallback_help});
  }
  if (windows) {
    settings.push_back({{"APPDATA"},
                        "An installed Zentrel keeps its data in %APPDATA%\\zentrel; a portable one beside "
                        "zentrel.exe."});
  } else {
    settings.push_back({{"XDG_DATA_HOME"},
                        "An installed Zentrel keeps its data in $XDG_DATA_HOME/zentrel (by default "
                        "~/.local/share/zentrel)."});
  }
  settings.push_back({{"QT_QPA_PLATFORM"}, "The Qt platform, as -platform; offscreen runs without a display."});
  return settings;
}

std::string environment_help(SystemForms forms) {
  std::string text;
  for (const EnvironmentSetting& setting : environment_settings(forms)) {
    text += "  " + joined(setting.names) + "\n" + wrapped(setting.description);
  }
  if (forms == SystemForms::windows) text += kWindowsNote;
  return text;
}
