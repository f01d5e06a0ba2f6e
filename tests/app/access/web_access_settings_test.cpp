#include "app/access/web_access_settings.h"

#include <gtest/gtest.h>

#include "app/persistence/config.h"

namespace {

TEST(WebAccessSettings, ReadsWhatConfigHoldsAndKeepsDefaultsForMissingOrIllTypedKeys) {
  struct Case {
    const char* config;
    WebAccessSettings expected;
  };
  const Case cases[] = {
      {R"({})", {false, true}},
      {R"({"web_command_access": "paired", "web_command_loopback": false})", {true, false}},
      {R"({"web_command_access": "anyone", "web_command_loopback": true})", {false, true}},
      {R"({"web_command_access": "PAIRED", "web_command_loopback": "no"})", {false, true}},
      {R"({"web_command_access": true, "web_command_loopback": 0})", {false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    EXPECT_EQ(web_access_settings_of(Config("", Json::parse(c.config))), c.expected);
  }
}

TEST(WebAccessSettings, WrittenSettingsReadBack) {
  for (const WebAccessSettings settings : {WebAccessSettings{true, false}, WebAccessSettings{false, true}}) {
    Config config("", Json::object());
    set_web_access_settings(config, settings);
    EXPECT_EQ(web_access_settings_of(config), settings);
  }
  Config config("", Json::object());
  set_web_access_settings(config, {true, false});
  EXPECT_EQ(config.values().dump(), R"({"web_command_access":"paired","web_command_loopback":false})");
}

}  // namespace
