/*
 * Checks how install settings are put together from three sources: environment variables, a
 * settings.json in the resource folder and built-in defaults. Each test starts with a temporary
 * resource folder and the listed variables unset, then writes the file and sets variables as its
 * case needs. Only after that does it call load_install_settings, because the loader must find
 * both in place. The results are compared setting by setting, and the last test expects a
 * StartupError for files that must be refused.
 */
#include "app/startup/install_settings.h"

#include "app/startup/app_errors.h"
#include "base/platform.h"
#include "support/test_helpers.h"

#include <gtest/gtest.h>

namespace {

// A variable the loader reads but that is missing here would keep the machine's own value during
// the tests, so a new setting needs its name added.
const char* const VARIABLES[] = {"ZENTREL_CHALLONGE_API", "ZENTREL_FACEIT_API",  "ZENTREL_VERSION_URL",
                                 "ZENTREL_RELEASES_URL",  "ZENTREL_PROJECT_URL", "ZENTREL_CHALLONGE_FALLBACK_KEY",
                                 "ZENTREL_WEB_ALLOWED_HOSTS"};

// Every settings variable unset, so the machine's environment cannot leak in.
class InstallSettingsTest : public ::testing::Test {
 protected:
  InstallSettingsTest() {
    // std::nullopt asks for an unset variable, which is not the same as an empty one: an empty
    // variable overrides the file, as a later test shows. The guards live in the fixture, so those
    // a test creates locally are destroyed before them.
    for (const char* name : VARIABLES) cleared_.emplace_back(std::make_unique<ScopedEnv>(name, std::nullopt));
  }
  TempFolder resources;

 private:
  std::vector<std::unique_ptr<ScopedEnv>> cleared_;
};

TEST_F(InstallSettingsTest, DefaultsPointAtTheRealServicesAndLeaveTheUpdateCheckAndFallbackKeyOff) {
  const InstallSettings settings = load_install_settings(resources.path());
  EXPECT_EQ(settings.provider_setting("challonge_api"), "https://api.challonge.com");
  EXPECT_EQ(settings.provider_setting("faceit_api"), "https://api.faceit.com");
  EXPECT_EQ(settings.version_url, "");
  EXPECT_EQ(settings.provider_setting("challonge_fallback_key"), "");
  EXPECT_EQ(settings.web_allowed_hosts, "");
  // These two defaults only have to be present; their exact addresses are not pinned here.
  EXPECT_FALSE(settings.project_url.empty());
  EXPECT_FALSE(settings.releases_url.empty());
}

TEST_F(InstallSettingsTest, TheEnvironmentWinsOverTheSettingsFileWhichWinsOverTheDefaults) {
  // The file leaves out releases_url, so the value expected for it below can come only from the
  // variable.
  write_text(resources.file("settings.json"),
             R"({"challonge_api": "http://127.0.0.1:9000/", "faceit_api": "http://127.0.0.1:9001",)"
             R"( "version_url": "http://127.0.0.1:9002/version", "project_url": "https://example.org/p",)"
             R"( "challonge_fallback_key": "from-file", "web_allowed_hosts": "stage.lan, scores.lan"})");
  ScopedEnv faceit("ZENTREL_FACEIT_API", "http://127.0.0.1:7001");
  ScopedEnv key("ZENTREL_CHALLONGE_FALLBACK_KEY", "from-env");
  ScopedEnv releases("ZENTREL_RELEASES_URL", "https://example.org/r");
  const InstallSettings settings = load_install_settings(resources.path());
  EXPECT_EQ(settings.provider_setting("challonge_api"), "http://127.0.0.1:9000");  // trailing slash dropped
  EXPECT_EQ(settings.provider_setting("faceit_api"), "http://127.0.0.1:7001");
  EXPECT_EQ(settings.version_url, "http://127.0.0.1:9002/version");
  EXPECT_EQ(settings.project_url, "https://example.org/p");
  EXPECT_EQ(settings.releases_url, "https://example.org/r");
  EXPECT_EQ(settings.provider_setting("challonge_fallback_key"), "from-env");
  EXPECT_EQ(settings.web_allowed_hosts, "stage.lan, scores.lan");
}

TEST_F(InstallSettingsTest, AnEmptyVariableTurnsTheUpdateCheckAndFallbackKeyOffButKeepsTheAddresses) {
  // The three settings expected to be off have values in the file, so an empty result proves that
  // the empty variable beat the file.
  write_text(resources.file("settings.json"),
             R"({"version_url": "http://127.0.0.1:9002/version", "challonge_fallback_key": "from-file",)"
             R"( "web_allowed_hosts": "stage.lan"})");
  // Windows cannot hold an empty variable: "off" stands for one there.
  const std::string empty = on_windows ? empty_on_windows : "";
  ScopedEnv version("ZENTREL_VERSION_URL", empty);
  ScopedEnv hosts("ZENTREL_WEB_ALLOWED_HOSTS", empty);
  ScopedEnv key("ZENTREL_CHALLONGE_FALLBACK_KEY", empty);
  ScopedEnv api("ZENTREL_CHALLONGE_API", empty);
  const InstallSettings settings = load_install_settings(resources.path());
  EXPECT_EQ(settings.version_url, "");
  EXPECT_EQ(settings.provider_setting("challonge_fallback_key"), "");
  EXPECT_EQ(settings.web_allowed_hosts, "");
  EXPECT_EQ(settings.provider_setting("challonge_api"), "https://api.challonge.com");
}

TEST_F(InstallSettingsTest, ABrokenSettingsFileStopsStartUpWithItsName) {
  // Each pair holds the file's content and a fragment the error message must contain. The misspelt
  // key shows that unknown names are refused, not ignored, and 1e999 is beyond the range of a
  // double.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"challonge_api": )", "not valid JSON"},
      {R"(["https://api.challonge.com"])", "object"},
      {R"({"challonge_apu": "https://x"})", "challonge_apu"},
      {R"({"version_url": false})", "version_url"},
      {R"({"version_url": 1e999})", "1e999 is too large"},
  };
  for (const auto& [content, expected] : cases) {
    write_text(resources.file("settings.json"), content);
    try {
      load_install_settings(resources.path());
      ADD_FAILURE() << content;
    } catch (const StartupError& error) {
      EXPECT_NE(std::string(error.what()).find(resources.file("settings.json")), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find(expected), std::string::npos) << error.what();
    }
  }
}

}  // namespace
