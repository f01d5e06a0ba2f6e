/*
 * Checks how config.cfg is read at start-up and written back. Loading creates a missing file, sets
 * an unusable one aside and replaces it, and refuses to start when the file cannot be read at all.
 * Most checks compare whole file texts, because key order, escapes and untouched values are part
 * of what must survive. The usual path is write, load, edit, save and read again, each time in a
 * fresh folder. Values of the wrong type are kept in the file but read as their defaults.
 */
#include "app/persistence/config.h"

#include "app/startup/app_errors.h"
#include "app/persistence/config_loader.h"
#include "support/test_helpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The folder is put into the JSON as it is, so this matches just for paths without characters that
// JSON escapes, such as a backslash.
std::string default_text(const std::string& data_folder) {
  return R"({"openfile": ")" + data_folder +
         R"(/default-tournament.json", "use_challonge": false, "challonge_id": false, "challonge_api_key": null, )"
         R"("version": "0.4", "auto-write-changes-to-stream": true})";
}

TEST(LoadConfig, AFirstStartWritesTheSixDefaultKeysInOrder) {
  TempFolder data;
  const LoadedConfig loaded = load_config(data.path());
  // The text comparison fixes the order and spacing; the next one checks that the config in memory
  // holds the same values.
  EXPECT_EQ(read_text(data.file("config.cfg")), default_text(data.path()));
  EXPECT_EQ(config_json(loaded.config), Json::parse(default_text(data.path())));
  EXPECT_FALSE(loaded.warning);
  // A single entry means that a first start leaves no temporary file and no config.cfg.bad behind.
  EXPECT_EQ(data.entries(), std::vector<std::string>{"config.cfg"});
}

TEST(LoadConfig, AnUnusableFileIsKeptAsBadAndReplacedByTheDefaults) {
  struct Case {
    const char* label;
    std::string content;
    std::string in_warning;
  };
  const std::vector<Case> cases = {
      {"syntax error", "{\"openfile\": \"/t.json\",\n \"challonge_api_key\": \"secret\"\n \"x\": 1}",
       "line 3, column 4"},
      {"truncated", "{\"openfile\": \"/t.j", "line 1"},
      {"empty file", "", "empty"},
      {"array", "[1, 2]", "array"},
      {"text", "\"just text\"", "string"},
      {"number too large", "{\"openfile\": \"/t.json\", \"x\": 1e999}",
       "number out of range at line 1, column 30: 1e999 is too large"},
      {"negative number too large", "{\"x\": [1,\n  -1e400]}", "line 2, column 3: -1e400"},
  };
  for (const Case& c : cases) {
    TempFolder data;
    write_text(data.file("config.cfg"), c.content);
    const LoadedConfig loaded = load_config(data.path());
    // The old content is kept byte for byte, so whatever the user had in it can be recovered by
    // hand.
    EXPECT_EQ(read_text(data.file("config.cfg.bad")), c.content) << c.label;
    EXPECT_EQ(read_text(data.file("config.cfg")), default_text(data.path())) << c.label;
    EXPECT_EQ(loaded.config.open_file(), data.path() + "/default-tournament.json") << c.label;
    // An assertion that stops the test here, because the lines below dereference the warning.
    ASSERT_TRUE(loaded.warning) << c.label;
    EXPECT_NE(loaded.warning->find(data.file("config.cfg.bad")), std::string::npos) << *loaded.warning;
    EXPECT_NE(loaded.warning->find(c.in_warning), std::string::npos) << *loaded.warning;
  }
}

TEST(LoadConfig, AnOlderFileKeepsItsKeysAndOrderAndGetsTheRunningVersionInMemoryOnly) {
  TempFolder data;
  const std::string old_text =
      R"({"zeta": [1, {"k": "v"}], "version": "0.3", "openfile": "/srv/finals.json", "challonge_api_key": null, )"
      R"("auto-write-changes-to-stream": false, "alpha": "\u00e9"})";
  write_text(data.file("config.cfg"), old_text);
  LoadedConfig loaded = load_config(data.path());
  EXPECT_EQ(loaded.config.version(), "0.4");
  EXPECT_EQ(read_text(data.file("config.cfg")), old_text);  // untouched until the next save

  // A new key goes to the end while the version changes in its place, so the expected text shows
  // both kinds of change in one save.
  loaded.config.set_provider_value("use_faceit", true);
  save_config(loaded.config);
  EXPECT_EQ(read_text(data.file("config.cfg")),
            R"({"zeta": [1, {"k": "v"}], "version": "0.4", "openfile": "/srv/finals.json", "challonge_api_key": null, )"
            R"("auto-write-changes-to-stream": false, "alpha": "\u00e9", "use_faceit": true})");
}

TEST(LoadConfig, AConfigThatCannotBeReadStopsStartUpAndIsLeftAlone) {
  TempFolder data;
  // A folder under the file's name exists but cannot be read. It must not be treated like bad
  // content, which would be renamed and replaced by defaults.
  make_folder(data.file("config.cfg"));
  EXPECT_THROW(load_config(data.path()), StartupError);
  EXPECT_EQ(data.entries(), std::vector<std::string>{"config.cfg"});
}

TEST(LoadConfig, AnUnwritableDataFolderIsAnErrorNamingTheFile) {
  TempFolder parent;
  // A plain file stands where the data folder should be, so no config.cfg can be created inside
  // it, whatever the user's rights are.
  write_text(parent.file("not-a-folder"), "");
  const std::string data_folder = parent.file("not-a-folder");
  // Caught by hand rather than with EXPECT_THROW, because the message must be checked for the full
  // path.
  try {
    load_config(data_folder);
    ADD_FAILURE() << "no error";
  } catch (const FileWriteError& error) {
    EXPECT_NE(std::string(error.what()).find(data_folder + "/config.cfg"), std::string::npos) << error.what();
  }
}

TEST(SaveConfig, WritesNonAsciiAsEscapesAndReadsBackTheSame) {
  TempFolder data;
  LoadedConfig loaded = load_config(data.path());
  loaded.config.set_open_file("/home/op/Turnier M\xC3\xBCnchen \xF0\x9F\x8F\x86.json");
  save_config(loaded.config);
  const std::string text = read_text(data.file("config.cfg"));
  EXPECT_NE(text.find(R"(Turnier M\u00fcnchen \ud83c\udfc6.json)"), std::string::npos) << text;
  EXPECT_EQ(load_config(data.path()).config.open_file(), loaded.config.open_file());
}

TEST(SaveConfig, AWriteThatFailsLeavesTheEarlierFile) {
  if (const char* why = full_disk_unavailable()) GTEST_SKIP() << why;
  TempFolder data;
  LoadedConfig loaded = load_config(data.path());
  const std::string earlier = read_text(data.file("config.cfg"));
  // Makes the new text longer than the limit set below, which is the size of the earlier file, so
  // the write has to break off part way.
  loaded.config.set_open_file(std::string(4096, 'x'));
  {
    // The limit ends with this scope, before the file is read back. The earlier content and the
    // single folder entry then show that neither a half-written file nor a temporary one remains.
    ScopedFileSizeLimit full_disk(earlier.size());
    EXPECT_THROW(save_config(loaded.config), FileWriteError);
  }
  EXPECT_EQ(read_text(data.file("config.cfg")), earlier);
  EXPECT_EQ(data.entries(), std::vector<std::string>{"config.cfg"});
}

// What start-up reads comes back byte for byte at the next save, apart from the
// running version and what the program set: keys keep their places, a key set
// later comes behind them, a key never set is not written.
TEST(ConfigRoundTrip, TheFileComesBackAsReadWithWhatTheProgramChanged) {
  struct Case {
    const char* label;
    std::string file;
    // May be empty, for cases that load and save without a change.
    std::function<void(Config&)> edit;
    std::string written;
  };
  const std::string unknown = R"({"zeta": [1, {"k": "v"}], "openfile": "/a.json", "mystery": null, )"
                              R"("version": "0.4", "alpha": "\u00e9", "n": 1.5})";
  const std::string ill_typed =
      R"({"openfile": 5, "auto-write-changes-to-stream": "no", "obs_websocket_enabled": "yes", )"
      R"("obs_websocket_address": 7, "obs_websocket_password": 1234, "web_command_access": true, )"
      R"("web_command_loopback": 0, "version_checked": "yes", "version": 3, "challonge_api_key": 42, )"
      R"("challonge_api_key_location": false})";
  const std::vector<Case> cases = {
      {"unknown keys in their places", unknown, nullptr, unknown},
      {"ill-typed values as they were, the version replaced in place", ill_typed, nullptr,
       R"({"openfile": 5, "auto-write-changes-to-stream": "no", "obs_websocket_enabled": "yes", )"
       R"("obs_websocket_address": 7, "obs_websocket_password": 1234, "web_command_access": true, )"
       R"("web_command_loopback": 0, "version_checked": "yes", "version": "0.4", "challonge_api_key": 42, )"
       R"("challonge_api_key_location": false})"},
      {"ill-typed values replaced in place once set", ill_typed,
       [](Config& config) {
         config.set_open_file("/b.json");
         config.set_auto_write_to_stream(false);
         config.set_version_checked();
         // The empty password removes its key, so the ill-typed 1234 is gone from the expected
         // text, while the enabled flag and the address are replaced in their places.
         config.set_obs_settings({true, "ws://h:1", ""});
         // Access that is on is written as the text "paired", not as true, so the boolean in the
         // file changes type.
         config.set_web_access({true, false});
       },
       R"({"openfile": "/b.json", "auto-write-changes-to-stream": false, "obs_websocket_enabled": true, )"
       R"("obs_websocket_address": "ws://h:1", "web_command_access": "paired", )"
       R"("web_command_loopback": false, "version_checked": true, "version": "0.4", "challonge_api_key": 42, )"
       R"("challonge_api_key_location": false})"},
      {"absent keys stay absent", R"({"openfile": "/a.json"})", nullptr,
       R"({"openfile": "/a.json", "version": "0.4"})"},
      {"keys set later come behind, a password removed and set again too",
       R"({"obs_websocket_password": "pw", "openfile": "/a.json", "version": "0.4"})",
       [](Config& config) {
         // Removing the password gives up its place at the front. Set again after use_faceit, it
         // is a new key and comes last, behind the address and use_faceit.
         config.set_obs_settings({false, "ws://127.0.0.1:4455", ""});
         config.set_provider_value("use_faceit", true);
         config.set_obs_settings({false, "ws://127.0.0.1:4455", "pw2"});
       },
       R"({"openfile": "/a.json", "version": "0.4", "obs_websocket_enabled": false, )"
       R"("obs_websocket_address": "ws://127.0.0.1:4455", "use_faceit": true, "obs_websocket_password": "pw2"})"},
      {"a key put in force is not written, the file's own stays", R"({"challonge_api_key": "", "version": "0.4"})",
       [](Config& config) { config.use_provider_key("challonge_api_key", "from-elsewhere"); },
       R"({"challonge_api_key": "", "version": "0.4"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder data;
    write_text(data.file("config.cfg"), c.file);
    LoadedConfig loaded = load_config(data.path());
    // Calling an empty std::function would throw, so cases without an edit skip this step.
    if (c.edit) c.edit(loaded.config);
    save_config(loaded.config);
    EXPECT_EQ(read_text(data.file("config.cfg")), c.written);
    // A second load must give the same configuration as the one in memory, which the text
    // comparison alone would not show.
    EXPECT_EQ(config_json(load_config(data.path()).config), config_json(loaded.config)) << "read back the same";
  }
  // The seed itself, read and saved again.
  TempFolder data;
  save_config(load_config(data.path()).config);
  EXPECT_EQ(read_text(data.file("config.cfg")), default_text(data.path()));
}

// A value of another type than the program reads counts as absent: each key
// keeps its default.
TEST(ConfigRoundTrip, IllTypedValuesReadAsTheirDefaults) {
  const Config config = config_from_json(
      "", Json::parse(R"({"openfile": 5, "auto-write-changes-to-stream": "no", "version_checked": "yes", )"
                      R"("challonge_api_key": 42})"));
  EXPECT_EQ(config.open_file(), std::nullopt);
  EXPECT_TRUE(config.auto_write_to_stream());
  EXPECT_FALSE(config.version_checked());
  EXPECT_EQ(config.provider_key("challonge_api_key"), std::nullopt);
  // The raw value is still there for the next save: provider_key filters by type, provider_value
  // does not.
  EXPECT_EQ(config.provider_value("challonge_api_key"), Json(42));
  // An empty path has the right type but still counts as no file.
  EXPECT_EQ(config_from_json("", Json::parse(R"({"openfile": ""})")).open_file(), std::nullopt);
}

}  // namespace
