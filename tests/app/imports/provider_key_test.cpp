/*
 * Checks where a provider's key comes from and that a key from outside config.cfg is not written
 * into it. Each test prepares a data folder, loads its config, calls settle_provider_key and then
 * compares two views: the key in force in memory and the text on disk. The order tried is the
 * config's own key, then the key file, then the fallback. Settling changes the loaded config in
 * place, so a later save_config shows whether a borrowed key leaks.
 */
#include "app/imports/provider_key.h"

#include "app/persistence/config_loader.h"
#include "support/registered_key.h"
#include "support/test_helpers.h"

#include <gtest/gtest.h>

#include "base/platform_files.h"
#include "support/file_access.h"

namespace {

// Parses the file anew at each call, so a test sees what was really written and not the config in
// memory.
Json file_config(const TempFolder& data) { return Json::parse(read_text(data.file("config.cfg"))); }

// Replaces config.cfg before loading, so a test can call it repeatedly on one folder and start
// from the given text each time.
LoadedConfig config_holding(const TempFolder& data, const std::string& text) {
  write_text(data.file("config.cfg"), text);
  return load_config(data.path());
}

TEST(ProviderKey, AKeyInTheConfigIsUsedAndWrittenBackAndTheKeyFileIsNotRead) {
  TempFolder data;
  write_text(data.file("creds/challonge-api-key"), "from-file");
  // The config, the key file and the fallback each offer a different key, so the value in force
  // shows which source won.
  LoadedConfig loaded = config_holding(data, R"({"openfile": "/t.json", "challonge_api_key": "abc123"})");
  const SettledKey settled = settle_provider_key(loaded.config, registered_key("challonge"), "fallback");
  EXPECT_EQ(settled.source, KeySource::Config);
  EXPECT_EQ(loaded.config.provider_key("challonge_api_key"), "abc123");
  save_config(loaded.config);
  EXPECT_EQ(file_config(data)["challonge_api_key"], "abc123");
}

TEST(ProviderKey, TheKeyFileContentIsUsedUnchangedAndNeverReachesTheConfigFile) {
  struct Case {
    const char* label;
    std::string config_text;
    Json written_key;  // what config.cfg must hold afterwards; discarded = absent
  };
  // Null, empty and absent all count as no key, yet each must be written back in its own form. A
  // discarded value stands for absence because nullptr already means a JSON null.
  const std::vector<Case> cases = {
      {"null key", R"({"openfile": "/t.json", "challonge_api_key": null, "version": "0.3"})", nullptr},
      {"empty key", R"({"openfile": "/t.json", "challonge_api_key": "", "version": "0.3"})", ""},
      {"no key at all", R"({"openfile": "/t.json", "version": "0.3"})", Json::value_t::discarded},
  };
  for (const Case& c : cases) {
    TempFolder data;
    // The line break at the end belongs to the key: the expected value below is "k3y\n", not a
    // trimmed one.
    write_text(data.file("creds/challonge-api-key"), "k3y\n");
    LoadedConfig loaded = config_holding(data, c.config_text);
    const SettledKey settled = settle_provider_key(loaded.config, registered_key("challonge"), "fallback");
    EXPECT_EQ(settled.source, KeySource::KeyFile) << c.label;
    EXPECT_EQ(loaded.config.provider_key("challonge_api_key"), "k3y\n") << c.label;
    // Saved at once: the running version, and the key as the file held it.
    for (int save = 0; save < 2; ++save) {
      const Json written = file_config(data);
      EXPECT_EQ(written["version"], "0.4") << c.label;
      if (c.written_key.is_discarded()) {
        EXPECT_FALSE(written.contains("challonge_api_key")) << c.label;
      } else {
        EXPECT_EQ(written["challonge_api_key"], c.written_key) << c.label;
      }
      // Searches for the key without its line break, because JSON text would hold that break as an
      // escape and a search for the full key would miss it.
      EXPECT_EQ(read_text(data.file("config.cfg")).find("k3y"), std::string::npos) << c.label;
      loaded.config.set_provider_value("use_challonge", true);
      save_config(loaded.config);
    }
  }
}

TEST(ProviderKey, TheLocationInTheConfigNamesTheKeyFile) {
  TempFolder data;
  TempFolder elsewhere;
  write_text(elsewhere.file("key.txt"), "elsewhere-key");
  write_text(data.file("keys/relative.txt"), "relative-key");
  // An absolute location is used as it is, while a relative one is resolved against the data
  // folder and not the working directory.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {elsewhere.file("key.txt"), "elsewhere-key"}, {"keys/relative.txt", "relative-key"},  // inside the data folder
  };
  for (const auto& [location, key] : cases) {
    LoadedConfig loaded =
        config_holding(data, Json{{"openfile", "/t.json"}, {"challonge_api_key_location", location}}.dump());
    // The empty fallback leaves the named file as the one source that can supply the expected key.
    settle_provider_key(loaded.config, registered_key("challonge"), "");
    EXPECT_EQ(loaded.config.provider_key("challonge_api_key"), key) << location;
  }
}

TEST(ProviderKey, ALocationThatIsNotTextFallsBackToTheDefaultKeyFileWithAWarning) {
  if (const char* why = file_access_unavailable()) GTEST_SKIP() << why;
  TempFolder data;
  write_text(data.file("creds/challonge-api-key"), "default-place");
  // Owner-only already, so the location is the one thing to warn about.
  ASSERT_EQ(restrict_path_to_owner(data.file("creds/challonge-api-key")), 0);
  // The number 42 has to survive in the file, although it is unusable as a location: settling
  // warns about the value and does not correct it.
  LoadedConfig loaded = config_holding(data, R"({"openfile": "/t.json", "challonge_api_key_location": 42})");
  const SettledKey settled = settle_provider_key(loaded.config, registered_key("challonge"), "");
  EXPECT_EQ(loaded.config.provider_key("challonge_api_key"), "default-place");
  ASSERT_EQ(settled.warnings.size(), 1u);
  EXPECT_NE(settled.warnings[0].find("challonge_api_key_location"), std::string::npos);
  EXPECT_EQ(file_config(data)["challonge_api_key_location"], 42);
}

TEST(ProviderKey, WithoutAUsableKeyFileTheFallbackOrNothingIsUsed) {
  struct Case {
    const char* label;
    std::string fallback;
    KeySource source;
    std::optional<std::string> key_in_memory;
  };
  const std::vector<Case> cases = {
      {"fallback given", "fallback-key", KeySource::Fallback, "fallback-key"},
      {"no fallback", "", KeySource::None, std::nullopt},
  };
  for (const Case& c : cases) {
    // Together with the outer loop this makes six runs. A folder in the key file's place, a
    // location without a file and no key file at all must lead to the same result.
    for (const char* setup : {"key file is a folder", "location names a missing file", "nothing"}) {
      TempFolder data;
      std::string config_text = R"({"openfile": "/t.json", "challonge_api_key": null})";
      // The path exists but cannot be read as a file, which differs from a path that is missing.
      if (std::string(setup) == "key file is a folder") make_folder(data.file("creds/challonge-api-key"));
      if (std::string(setup) == "location names a missing file") {
        config_text = Json{{"openfile", "/t.json"},
                           {"challonge_api_key", nullptr},
                           {"challonge_api_key_location", data.file("nope.txt")}}
                          .dump();
      }
      LoadedConfig loaded = config_holding(data, config_text);
      const SettledKey settled = settle_provider_key(loaded.config, registered_key("challonge"), c.fallback);
      EXPECT_EQ(settled.source, c.source) << c.label << ", " << setup;
      EXPECT_EQ(loaded.config.provider_key("challonge_api_key"), c.key_in_memory) << c.label << ", " << setup;
      save_config(loaded.config);
      // Still null after a save, so the fallback key stays in memory just as a key from a file
      // does.
      EXPECT_EQ(file_config(data)["challonge_api_key"], nullptr) << c.label << ", " << setup;
    }
  }
}

TEST(ProviderKey, AFreshConfigNeverStoresAKeyFromElsewhere) {
  TempFolder data;
  write_text(data.file("creds/challonge-api-key"), "k3y");
  LoadedConfig loaded = load_config(data.path());
  settle_provider_key(loaded.config, registered_key("challonge"), "");
  EXPECT_EQ(loaded.config.provider_key("challonge_api_key"), "k3y");
  EXPECT_EQ(file_config(data)["challonge_api_key"], nullptr);
  // The six are the defaults written on a first start; a seventh would mean that settling had
  // added a key of its own.
  EXPECT_EQ(file_config(data).size(), 6u);
}

// An empty key file is taken as it is: nothing is in force, so an import asks
// for a key as if none were set.
TEST(ProviderKey, AnEmptyKeyFileLeavesNoKeyInForce) {
  TempFolder data;
  write_text(data.file("creds/challonge-api-key"), "");
  LoadedConfig loaded = load_config(data.path());
  // The source is the key file, even though the next check finds no key: finding the file ends the
  // search, and its empty content then counts as no key.
  EXPECT_EQ(settle_provider_key(loaded.config, registered_key("challonge"), "").source, KeySource::KeyFile);
  EXPECT_EQ(loaded.config.provider_key("challonge_api_key"), std::nullopt);
}

}  // namespace
