/*
 * Saves and reloads a config in a temporary folder to check that the OBS connection settings
 * survive a restart, that JSON values of the wrong type fall back to the defaults, and that
 * storing a password narrows the permissions of config.cfg.
 */
#include "app/persistence/obs_settings.h"

#include <gtest/gtest.h>

#include "app/persistence/config.h"
#include "app/persistence/config_loader.h"
#include "support/file_access.h"
#include "support/test_helpers.h"

namespace {

TEST(ObsSettings, OffByDefaultAndKeptInConfigAcrossARestart) {
  TempFolder data;
  LoadedConfig loaded = load_config(data.path());
  EXPECT_EQ(loaded.config.obs_settings(), (ObsSettings{false, "ws://127.0.0.1:4455", ""}));

  const ObsSettings chosen{true, "ws://192.168.1.20:4460", "p\xC3\xA4ss \"word\""};
  loaded.config.set_obs_settings(chosen);
  save_config(loaded.config);
  EXPECT_EQ(load_config(data.path()).config.obs_settings(), chosen);
}

TEST(ObsSettings, IllTypedValuesKeepTheirDefaults) {
  // The address is text, as it should be, but empty; that too must give the default.
  const Config config = config_from_json(
      "", Json::parse(R"({"obs_websocket_enabled": "yes", "obs_websocket_address": "", "obs_websocket_password": 1234})"));
  EXPECT_EQ(config.obs_settings(), ObsSettings{});
}

// config.cfg becomes readable by its owner alone once it holds the password.
TEST(ObsSettings, ConfigWithAPasswordIsWrittenOwnerOnly) {
  if (const char* why = file_access_unavailable()) GTEST_SKIP() << why;
  TempFolder data;
  LoadedConfig loaded = load_config(data.path());
  // With umask 022 a newly created file gets 0666 less 022, which is 0644.
  const ScopedUmask umask(022);
  save_config(loaded.config);
  EXPECT_EQ(permissions_of(data.file("config.cfg")), 0644u);

  loaded.config.set_obs_settings({true, "ws://127.0.0.1:4455", "secret"});
  save_config(loaded.config);
  EXPECT_EQ(permissions_of(data.file("config.cfg")), 0600u);
}

}  // namespace
