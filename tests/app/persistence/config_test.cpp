#include "app/persistence/config.h"

#include "app/startup/app_errors.h"
#include "app/persistence/config_loader.h"
#include "support/test_helpers.h"

#include <gtest/gtest.h>

namespace {

std::string default_text(const std::string& data_folder) {
  return R"({"openfile": ")" + data_folder +
         R"(/default-tournament.json", "use_challonge": false, "challonge_id": false, "challonge_api_key": null, )"
         R"("version": "0.4", "auto-write-changes-to-stream": true})";
}

TEST(LoadConfig, AFirstStartWritesTheSixDefaultKeysInOrder) {
  TempFolder data;
  const LoadedConfig loaded = load_config(data.path());
  EXPECT_EQ(read_text(data.file("config.cfg")), default_text(data.path()));
  EXPECT_EQ(loaded.config.values(), Json::parse(default_text(data.path())));
  EXPECT_FALSE(loaded.warning);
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
    EXPECT_EQ(read_text(data.file("config.cfg.bad")), c.content) << c.label;
    EXPECT_EQ(read_text(data.file("config.cfg")), default_text(data.path())) << c.label;
    EXPECT_EQ(loaded.config.values()["openfile"], data.path() + "/default-tournament.json") << c.label;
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
  EXPECT_EQ(loaded.config.values()["version"], "0.4");
  EXPECT_EQ(read_text(data.file("config.cfg")), old_text);  // untouched until the next save

  loaded.config.values()["use_faceit"] = true;
  save_config(loaded.config);
  EXPECT_EQ(read_text(data.file("config.cfg")),
            R"({"zeta": [1, {"k": "v"}], "version": "0.4", "openfile": "/srv/finals.json", "challonge_api_key": null, )"
            R"("auto-write-changes-to-stream": false, "alpha": "\u00e9", "use_faceit": true})");
}

TEST(LoadConfig, AConfigThatCannotBeReadStopsStartUpAndIsLeftAlone) {
  TempFolder data;
  make_folder(data.file("config.cfg"));
  EXPECT_THROW(load_config(data.path()), StartupError);
  EXPECT_EQ(data.entries(), std::vector<std::string>{"config.cfg"});
}

TEST(LoadConfig, AnUnwritableDataFolderIsAnErrorNamingTheFile) {
  TempFolder parent;
  write_text(parent.file("not-a-folder"), "");
  const std::string data_folder = parent.file("not-a-folder");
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
  loaded.config.values()["openfile"] = "/home/op/Turnier M\xC3\xBCnchen \xF0\x9F\x8F\x86.json";
  save_config(loaded.config);
  const std::string text = read_text(data.file("config.cfg"));
  EXPECT_NE(text.find(R"(Turnier M\u00fcnchen \ud83c\udfc6.json)"), std::string::npos) << text;
  EXPECT_EQ(load_config(data.path()).config.values()["openfile"], loaded.config.values()["openfile"]);
}

TEST(SaveConfig, AWriteThatFailsLeavesTheEarlierFile) {
  if (const char* why = full_disk_unavailable()) GTEST_SKIP() << why;
  TempFolder data;
  LoadedConfig loaded = load_config(data.path());
  const std::string earlier = read_text(data.file("config.cfg"));
  loaded.config.values()["openfile"] = std::string(4096, 'x');
  {
    ScopedFileSizeLimit full_disk(earlier.size());
    EXPECT_THROW(save_config(loaded.config), FileWriteError);
  }
  EXPECT_EQ(read_text(data.file("config.cfg")), earlier);
  EXPECT_EQ(data.entries(), std::vector<std::string>{"config.cfg"});
}

}  // namespace
