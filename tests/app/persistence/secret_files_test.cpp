/*
 * Checks that files holding a key, token or password are readable by their owner alone once the
 * program has written or read them. A table pairs an action on a fresh data folder with the file
 * it leaves, the mode that file must have and whether a log line is due; one loop runs them all.
 * The actions return what was said, and that text is searched for the secret as well. A last test
 * reads the same config twice to show that the note comes once.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/persistence/config.h"
#include "app/persistence/config_loader.h"
#include "app/access/device_registry.h"
#include "app/persistence/obs_settings.h"
#include "app/imports/provider_key.h"
#include "support/file_access.h"
#include "support/registered_key.h"
#include "support/test_helpers.h"

namespace {

const std::string kSecret = "s3cret-value";

// A file as a user leaves it: readable by everyone.
void write_readable_by_all(const std::string& path, const std::string& text) {
  write_text(path, text);
  // ASSERT_TRUE returns from this helper only; the test that called it goes on, but is marked as
  // failed.
  ASSERT_TRUE(make_readable_by_all(path)) << path;
}

std::string config_with(const std::string& entry) { return R"({"openfile": "/t.json", )" + entry + "}"; }

using Moment = std::function<std::vector<std::string>(const TempFolder&)>;  // gives what goes to the log

// config.cfg holding `entry`, left readable by all, then read at start.
Moment config_read(const std::string& entry) {
  // entry is captured by value because the action runs later, from the loop, when the argument no
  // longer exists.
  return [entry](const TempFolder& data) {
    write_readable_by_all(data.file("config.cfg"), config_with(entry));
    const LoadedConfig loaded = load_config(data.path());
    return loaded.warning ? std::vector<std::string>{*loaded.warning} : std::vector<std::string>{};
  };
}

// Each moment a secret file is written or read, what it leaves on disk and what
// it says: the log line names the file, never the secret.
TEST(SecretFiles, AreOwnerOnlyFromTheMomentTheyAreWrittenOrRead) {
  if (const char* why = file_access_unavailable()) GTEST_SKIP() << why;
  // moment acts and returns its log lines, file is the one to inspect afterwards, mode its
  // permissions, and says_tightened whether exactly one line is due.
  struct Case {
    const char* label;
    Moment moment;
    const char* file;
    unsigned mode;
    bool says_tightened;
  };
  // The 0644 rows are those where config.cfg ends up without a secret: an empty key, or a key that
  // came from its own file and is not copied in on saving.
  const std::vector<Case> cases = {
      {"config.cfg written with an OBS password",
       [](const TempFolder& data) {
         LoadedConfig loaded = load_config(data.path());
         loaded.config.set_obs_settings({true, "ws://127.0.0.1:4455", kSecret});
         save_config(loaded.config);
         return std::vector<std::string>{};
       },
       "config.cfg", 0600, false},
      {"config.cfg written with a Challonge key",
       [](const TempFolder& data) {
         LoadedConfig loaded = load_config(data.path());
         loaded.config.set_provider_value("challonge_api_key", kSecret);
         save_config(loaded.config);
         return std::vector<std::string>{};
       },
       "config.cfg", 0600, false},
      {"config.cfg read with an OBS password", config_read(R"("obs_websocket_password": ")" + kSecret + "\""),
       "config.cfg", 0600, true},
      {"config.cfg read with a Challonge key typed in", config_read(R"("challonge_api_key": ")" + kSecret + "\""),
       "config.cfg", 0600, true},
      {"config.cfg read with a start.gg token typed in", config_read(R"("startgg_token": ")" + kSecret + "\""),
       "config.cfg", 0600, true},
      {"config.cfg read without a secret stays as it was", config_read(R"("challonge_api_key": "")"), "config.cfg",
       0644, false},
      {"config.cfg kept as .bad",
       [](const TempFolder& data) {
         // The closing brace is left off, so the load fails to parse and sets the file aside as
         // config.cfg.bad, which holds the secret just as well.
         write_readable_by_all(data.file("config.cfg"), R"({"challonge_api_key": ")" + kSecret + "\"");
         load_config(data.path());
         return std::vector<std::string>{};
       },
       "config.cfg.bad", 0600, false},
      {"the key file read",
       [](const TempFolder& data) {
         write_readable_by_all(data.file("creds/challonge-api-key"), kSecret);
         LoadedConfig loaded = load_config(data.path());
         return settle_provider_key(loaded.config, registered_key("challonge"), "").warnings;
       },
       "creds/challonge-api-key", 0600, true},
      {"the start.gg token file read",
       [](const TempFolder& data) {
         write_readable_by_all(data.file("creds/startgg-token"), kSecret);
         LoadedConfig loaded = load_config(data.path());
         return settle_provider_key(loaded.config, registered_key("startgg"), "").warnings;
       },
       "creds/startgg-token", 0600, true},
      {"config.cfg saved with a key from the key file holds none",
       [](const TempFolder& data) {
         write_text(data.file("creds/challonge-api-key"), kSecret);
         LoadedConfig loaded = load_config(data.path());
         settle_provider_key(loaded.config, registered_key("challonge"), "");
         save_config(loaded.config);
         return std::vector<std::string>{};
       },
       "config.cfg", 0644, false},
      {"devices.json read",
       [](const TempFolder& data) {
         write_readable_by_all(data.file("devices.json"), R"({"devices": []})");
         LogFile log;
         log.open(data.file("zentrel.log"));
         DeviceRegistry registry(data.file("devices.json"), Logger(log, "devices"));
         // Closed before the read so that the lines are in the file; the registry has said its
         // line by then, as it reads devices.json when built.
         log.close();
         return lines_of(read_text(data.file("zentrel.log")));
       },
       "devices.json", 0600, true},
  };
  // Pins the default for new files at 0644, so that mode shows a file was not narrowed, whatever
  // umask the tests run under.
  const ScopedUmask umask(022);
  for (const Case& c : cases) {
    TempFolder data;
    const std::vector<std::string> said = c.moment(data);
    EXPECT_EQ(permissions_of(data.file(c.file)), c.mode) << c.label;
    ASSERT_EQ(said.size(), c.says_tightened ? 1u : 0u) << c.label;
    for (const std::string& line : said) {
      EXPECT_NE(line.find(data.file(c.file) + " holds a secret and was readable by other users; it is now readable "
                                               "by its owner only."),
                std::string::npos)
          << line;
      EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
    }
  }
}

// Read again once owner-only, a file is left alone and nothing more is said.
TEST(SecretFiles, AFileAlreadyOwnerOnlyIsReadWithoutANote) {
  if (const char* why = file_access_unavailable()) GTEST_SKIP() << why;
  TempFolder data;
  write_readable_by_all(data.file("config.cfg"), config_with(R"("challonge_api_key": ")" + kSecret + "\""));
  // The first load narrows the mode and warns; the second finds 0600 and stays silent, so the
  // order of these two matters.
  EXPECT_TRUE(load_config(data.path()).warning);
  EXPECT_FALSE(load_config(data.path()).warning);
  EXPECT_EQ(permissions_of(data.file("config.cfg")), 0600u);
}

}  // namespace
