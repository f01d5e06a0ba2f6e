/*
 * Checks that saved program settings reach the OBS connection and the device registry, both when
 * following begins and after a later save, with a fake server in place of OBS. Each test calls
 * follow_program_settings once; from then on changes go in through the service, and the effect is
 * read from the registry's access and the connection's state.
 */
#include "obs/program_settings_followers.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "app/commands/change_pipeline.h"
#include "app/persistence/config.h"
#include "app/commands/control_state.h"
#include "app/access/device_registry.h"
#include "app/persistence/obs_settings.h"
#include "app/persistence/program_settings.h"
#include "app/commands/tournament_service.h"
#include "app/access/web_access_settings.h"
#include "engine/tournament.h"
#include "fake_obs_server.h"
#include "obs/obs_connection.h"

namespace {

// The objects main makes, without any window: the settings reach the OBS
// connection and the registry only through the service and the pipeline.
class ProgramSettingsFollowersTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(obs_server.listen()); }

  // Members are built from top to bottom and destroyed in reverse, so the config finds its folder,
  // the service finds its pipeline, and the folder outlives the objects that use it.
  QTemporaryDir data;
  FakeObsServer obs_server;
  Config config{data.path().toStdString()};
  Tournament tournament;
  ControlState control;
  ChangePipeline pipeline{tournament, control, config, nullptr, nullptr};
  TournamentService service{tournament, control, config, pipeline};
  DeviceRegistry devices{data.path().toStdString() + "/devices.json", Logger()};
  ObsConnection obs{Logger()};
};

TEST_F(ProgramSettingsFollowersTest, TheSavedSettingsApplyAtStart) {
  // Both settings are stored before following begins and nothing is saved afterwards, so the
  // checks pass only if follow_program_settings applies what it finds in the config.
  config.set_web_access({true, false});
  config.set_obs_settings({true, obs_server.address(), ""});

  follow_program_settings(pipeline, config, &obs, &devices);

  EXPECT_EQ(devices.access(), (WebAccessSettings{true, false})) << "paired devices only, window or not";
  EXPECT_TRUE(QTest::qWaitFor([&] { return obs.ready(); }, 5000)) << obs.status().toStdString();
}

TEST_F(ProgramSettingsFollowersTest, ASavedChangeReachesTheRegistryAndTheConnection) {
  follow_program_settings(pipeline, config, &obs, &devices);
  EXPECT_EQ(devices.access(), WebAccessSettings{});
  EXPECT_EQ(obs.status(), "OBS: off");

  ProgramSettings settings;
  settings.obs = {true, obs_server.address(), ""};
  settings.web_access = {true, true};
  service.save_program_settings(settings);

  // The registry is read straight after the save, so it must have followed by the time
  // save_program_settings returns. The connection gets up to five seconds, in which qWaitFor keeps
  // the event loop running.
  EXPECT_EQ(devices.access(), (WebAccessSettings{true, true}));
  EXPECT_TRUE(QTest::qWaitFor([&] { return obs.ready(); }, 5000)) << obs.status().toStdString();

  settings.obs.enabled = false;
  settings.web_access = {};
  service.save_program_settings(settings);
  EXPECT_EQ(devices.access(), WebAccessSettings{});
  EXPECT_TRUE(QTest::qWaitFor([&] { return obs.status() == "OBS: off"; }, 5000)) << obs.status().toStdString();
}

// Only a change that stored program settings is followed: another change leaves
// a rule set by hand (as the web tests do) alone.
TEST_F(ProgramSettingsFollowersTest, OtherChangesLeaveTheSettingsAlone) {
  follow_program_settings(pipeline, config, nullptr, &devices);
  devices.set_access({true, false});
  // Neither call stores settings. If either one applied the config again, it would overwrite the
  // rule set by hand, which the config was never given.
  service.refresh_views();
  service.add_team(Team{"", "Echo", "", 0, "", ""});
  EXPECT_EQ(devices.access(), (WebAccessSettings{true, false}));
}

}  // namespace
