/*
 * Holds the web access settings to their form in the configuration JSON, in both directions:
 * lenient when reading, exact when writing.
 */
#include "app/access/web_access_settings.h"

#include <gtest/gtest.h>

#include "app/persistence/config.h"

namespace {

TEST(WebAccessSettings, ReadsWhatConfigHoldsAndKeepsDefaultsForMissingOrIllTypedKeys) {
  struct Case {
    const char* config;
    WebAccessSettings expected;
  };
  // The first flag is true only for the exact word "paired"; another word, another case or a bool
  // gives the default false. The second follows a real bool and otherwise stays true, so a 0 does
  // not turn it off.
  const Case cases[] = {
      {R"({})", {false, true}},
      {R"({"web_command_access": "paired", "web_command_loopback": false})", {true, false}},
      {R"({"web_command_access": "anyone", "web_command_loopback": true})", {false, true}},
      {R"({"web_command_access": "PAIRED", "web_command_loopback": "no"})", {false, true}},
      {R"({"web_command_access": true, "web_command_loopback": 0})", {false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    EXPECT_EQ(config_from_json("", Json::parse(c.config)).web_access(), c.expected);
  }
}

TEST(WebAccessSettings, WrittenSettingsReadBack) {
  // {true, false} differs from the defaults in both flags, so a setter that stored nothing would
  // fail here.
  for (const WebAccessSettings settings : {WebAccessSettings{true, false}, WebAccessSettings{false, true}}) {
    Config config;
    config.set_web_access(settings);
    EXPECT_EQ(config.web_access(), settings);
  }
  Config config;
  config.set_web_access({true, false});
  EXPECT_EQ(config_json(config).dump(), R"({"web_command_access":"paired","web_command_loopback":false})");
}

}  // namespace
