/*
 * Checks that a provider registered at run time takes part in the help text, the installation
 * settings and the forgetting of imports without further wiring. An ImportProviderRegistration
 * object adds the provider for its own lifetime, so the tests use scopes to compare the state with
 * and without it. The help and settings are read afresh after each change, as earlier results do
 * not follow the registration.
 */
#include "app/imports/import_providers.h"

#include "app/persistence/config.h"
#include "app/startup/app_errors.h"
#include "app/startup/command_line.h"
#include "app/startup/install_settings.h"
#include "base/platform.h"
#include "support/test_helpers.h"
#include "support/third_provider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// An absent answer becomes an empty text, so the searches below fail with a message instead of
// reading an empty optional.
std::string help() { return command_line_answer({"zentrel", "--help"}).value_or(""); }

TEST(ImportProviders, ARegisteredProviderJoinsTheHelpAndTheInstallationSettingsForAsLongAsItIsRegistered) {
  const std::string built_in_help = help();
  ASSERT_NE(built_in_help.find("  ZENTREL_CHALLONGE_API, ZENTREL_FACEIT_API, ZENTREL_STARTGG_API\n"
                               "      Base URLs of the Challonge, FACEIT and start.gg APIs.\n"),
            std::string::npos)
      << built_in_help;
  TempFolder resources;
  // This key belongs to the third provider, so the same folder loads inside the scope below and is
  // refused after it.
  write_text(resources.file("settings.json"), R"({"bracketly_fallback_token": "from-file"})");
  {
    // Declared first in the scope, so it is destroyed last: the environment variables are restored
    // while the provider is still registered.
    const ImportProviderRegistration registration(third_provider());
    const ScopedEnv api("ZENTREL_BRACKETLY_API", "http://127.0.0.1:9/");
    // The variable is given no value, so the token can come from settings.json alone; the address
    // above comes from the environment.
    const ScopedEnv token("ZENTREL_BRACKETLY_FALLBACK_TOKEN", std::nullopt);

    const std::string with_third = help();
    EXPECT_NE(with_third.find("  ZENTREL_CHALLONGE_API, ZENTREL_FACEIT_API, ZENTREL_STARTGG_API, ZENTREL_BRACKETLY_API\n"
                              "      Base URLs of the Challonge, FACEIT, start.gg and Bracketly APIs.\n"),
              std::string::npos)
        << with_third;
    // The data folder's entry follows the providers' keys.
    const char* const data_folder = on_windows ? "  APPDATA\n" : "  XDG_DATA_HOME\n";
    EXPECT_NE(with_third.find(std::string("  ZENTREL_CHALLONGE_FALLBACK_KEY\n"
                                          "      Challonge key used when neither config.cfg nor the key file has one.\n"
                                          "  ZENTREL_STARTGG_FALLBACK_TOKEN\n"
                                          "      start.gg token used when neither config.cfg nor the token file has "
                                          "one.\n"
                                          "  ZENTREL_BRACKETLY_FALLBACK_TOKEN\n"
                                          "      Bracketly token used when config.cfg has none.\n") +
                              data_folder),
              std::string::npos)
        << with_third;
    const InstallSettings settings = load_install_settings(resources.path());
    EXPECT_EQ(settings.provider_setting("bracketly_api"), "http://127.0.0.1:9");
    EXPECT_EQ(settings.provider_setting("bracketly_fallback_token"), "from-file");
    const std::vector<std::string> variables = install_setting_variables();
    EXPECT_NE(std::find(variables.begin(), variables.end(), "ZENTREL_BRACKETLY_FALLBACK_TOKEN"), variables.end());
  }
  // Equality with the text taken at the start shows that the end of the scope took the whole entry
  // out, not just part of it.
  EXPECT_EQ(help(), built_in_help);
  EXPECT_THROW(load_install_settings(resources.path()), StartupError) << "no provider takes the key any more";
}

TEST(ImportProviders, ForgettingTheImportsResetsWhatEachProviderAsksOpenToReset) {
  // Held for the whole test, because the last case expects the third provider's own keys to be
  // reset.
  const ImportProviderRegistration registration(third_provider());
  struct Case {
    const char* name;
    Json before;
    Json after;
  };
  const Case cases[] = {
      // Challonge's keys are in every default configuration, so they are always written.
      {"never imported", Json::object(), Json{{"use_challonge", false}, {"challonge_id", false}}},
      {"after Challonge", Json{{"use_challonge", true}, {"challonge_id", "cup"}},
       Json{{"use_challonge", false}, {"challonge_id", false}}},
      // FACEIT's keys stay: nothing reads them.
      {"after FACEIT",
       Json{{"openfile", "a.json"}, {"use_faceit", true}, {"faceit_id", "champ"}, {"tournament_provider", "faceit"}},
       Json{{"openfile", "a.json"},
            {"use_faceit", true},
            {"faceit_id", "champ"},
            {"tournament_provider", "faceit"},
            {"use_challonge", false},
            {"challonge_id", false}}},
      {"after the third", Json{{"use_bracketly", true}, {"bracketly_id", "ev-1"}},
       Json{{"use_bracketly", false}, {"bracketly_id", false}, {"use_challonge", false}, {"challonge_id", false}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Config config = config_from_json("", test.before);
    forget_imports(config);
    // Compared as text so that key order counts too. In the last case the two Bracketly keys turn
    // false in their places and the two Challonge keys, absent before, come behind them.
    EXPECT_EQ(config_json(config).dump(), test.after.dump());
  }
}

}  // namespace
