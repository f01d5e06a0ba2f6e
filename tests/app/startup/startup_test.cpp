/*
 * Runs start_core inside temporary folders and checks what it leaves behind: the chosen data
 * folder, config.cfg, the log, the tournament and the provider keys in force. The program folder,
 * platform name and home folder are passed in, so Linux and macOS layouts are both played out
 * under a temporary root. A typical test prepares files, starts the core, closes the log and then
 * reads the files back. The last two tests separate a failure that start-up tolerates from one
 * that stops it.
 */
#include "app/startup/startup.h"

#include "app/startup/app_errors.h"
#include "app/imports/import_providers.h"
#include "support/test_helpers.h"
#include "support/third_provider.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class StartCore : public ::testing::Test {
 protected:
  // Starts with the program and home folders side by side under root and the platform fixed to
  // "linux". Tests that need another layout call start_core directly and then have to close the
  // log themselves.
  CoreObjects start() {
    CoreObjects core = start_core({root.file("app"), "linux", root.file("home")}, log_file);
    log_file.close();  // as at the end of a run
    return core;
  }
  std::string app_folder() const { return root.file("app"); }
  std::string app(const std::string& name) const { return root.file("app/" + name); }
  std::vector<std::string> log_lines() const { return lines_of(read_text(app("logs/zentrel.log"))); }

  // The same LogFile serves every start() of a test, so it must be possible to open it again after
  // it was closed.
  LogFile log_file;
  TempFolder root;
  // Without this guard a key set on the machine could become the fallback and change what the
  // tests see.
  ScopedEnv no_fallback_key{"ZENTREL_CHALLONGE_FALLBACK_KEY", std::nullopt};
};

TEST_F(StartCore, AFirstStartMakesConfigLogAndTheTournamentInTheProgramsFolder) {
  make_folder(app_folder());
  const CoreObjects core = start();
  EXPECT_EQ(core.folders.data_folder, app_folder());
  // Pins the number of entries a first start writes, so adding one to the configuration changes
  // this count.
  EXPECT_EQ(Json::parse(read_text(app("config.cfg"))).size(), 6u);
  EXPECT_EQ(core.config.open_file(), app("default-tournament.json"));
  EXPECT_EQ(log_lines(), std::vector<std::string>{"zentrel_main - INFO - ====init===="});
  EXPECT_EQ(core.logger.name(), "zentrel_main");
  EXPECT_EQ(core.tournament->base_dir, app_folder());
  // The output folder carries a trailing slash, while base_dir above does not.
  EXPECT_EQ(core.tournament->output_folder, app("streamlabels/"));
}

TEST_F(StartCore, EveryStartAppendsToTheLogBeginningWithInit) {
  make_folder(app_folder());
  start();
  // This record falls between two runs. If it reached the file, three lines would be found below
  // instead of two.
  Logger::main(log_file).info("not logged: the log is closed");
  start();
  EXPECT_EQ(log_lines(),
            (std::vector<std::string>{"zentrel_main - INFO - ====init====", "zentrel_main - INFO - ====init===="}));
}

TEST_F(StartCore, ABrokenConfigIsReportedInTheLogRightAfterInit) {
  // The text breaks off after the comma, so it cannot be parsed. It must survive byte for byte in
  // config.cfg.bad, and the warning must name that file.
  write_text(app("config.cfg"), R"({"openfile": "/srv/finals.json",)");
  start();
  const auto lines = log_lines();
  // ASSERT ends the test here on a wrong count; the lines below would otherwise index past the end
  // of the vector.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "zentrel_main - INFO - ====init====");
  // rfind with position 0 can match only at the very start, which makes this a prefix check.
  EXPECT_EQ(lines[1].rfind("zentrel_main - WARNING - ", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find(app("config.cfg.bad")), std::string::npos) << lines[1];
  EXPECT_EQ(read_text(app("config.cfg.bad")), R"({"openfile": "/srv/finals.json",)");
}

// A key or token is in force wherever the operator put it, and stays in that one
// file: config.cfg gets none from a key file, and the log never shows it.
TEST_F(StartCore, AKeyFromConfigOrKeyFileIsInForceButWrittenNowhereElseNorLogged) {
  struct Case {
    const char* entry;
    const char* held_in;  // the one file holding it, inside the data folder
  };
  // The startgg token is tried in both places, a key file and config.cfg, as the rule must hold
  // for either.
  const std::vector<Case> cases = {
      {"challonge_api_key", "creds/challonge-api-key"},
      {"startgg_token", "creds/startgg-token"},
      {"startgg_token", "config.cfg"},
  };
  const ScopedEnv no_fallback_token{"ZENTREL_STARTGG_FALLBACK_TOKEN", std::nullopt};
  for (const Case& c : cases) {
    const std::string label = std::string(c.entry) + " in " + c.held_in;
    // Each case gets its own root and log, so the search below cannot stumble on a key left by an
    // earlier case.
    TempFolder root_of_case;
    LogFile case_log;
    const std::string data = root_of_case.file("app");
    if (std::string(c.held_in) == "config.cfg") {
      // The trailing newline belongs to the stored key, and provider_key is expected to return it
      // unchanged.
      write_text(data + "/config.cfg", Json{{"openfile", "/t.json"}, {c.entry, "s3cret-key\n"}}.dump());
    } else {
      write_text(data + "/" + c.held_in, "s3cret-key\n");
    }
    const CoreObjects core = start_core({data, "linux", root_of_case.file("home")}, case_log);
    case_log.close();
    EXPECT_EQ(core.config.provider_key(c.entry), "s3cret-key\n") << label;
    // Walks everything under the case's root, home folder and log included, and passes over only
    // the file meant to hold the key. Searching for "s3cret" finds a copy whether its newline was
    // kept, escaped or stripped.
    for (const auto& file : std::filesystem::recursive_directory_iterator(root_of_case.path())) {
      if (!file.is_regular_file() || file.path() == std::filesystem::path(data + "/" + c.held_in)) continue;
      EXPECT_EQ(read_text(file.path().string()).find("s3cret"), std::string::npos) << label << ": " << file.path();
    }
    // Shows that the log was really written; an empty log would pass the search above without
    // proving anything.
    EXPECT_NE(read_text(data + "/logs/zentrel.log").find("====init===="), std::string::npos) << label;
  }
}

// Every registered provider with a key settles it at start, given its fallback
// setting; what it has to say goes to the log.
TEST_F(StartCore, EveryProvidersKeyIsSettledWithItsFallbackAndItsWarningsLogged) {
  // The provider has to be registered before start(), since the keys are settled during the start.
  const ImportProviderRegistration registration(third_provider());
  const ScopedEnv fallback{"ZENTREL_BRACKETLY_FALLBACK_TOKEN", "from-env"};
  // The location is a number where text is expected, so a warning is logged and the default token
  // file is used. No such file exists here, which leaves the fallback from the environment as the
  // key.
  write_text(app("config.cfg"), R"({"openfile": "/t.json", "bracketly_token_location": 5})");
  const CoreObjects core = start();
  EXPECT_EQ(core.config.provider_key("bracketly_token"), "from-env");
  EXPECT_EQ(log_lines(),
            (std::vector<std::string>{"zentrel_main - INFO - ====init====",
                                      "zentrel_main - WARNING - bracketly_token_location is not text; the token "
                                      "file creds/bracketly-token is used instead"}));
  EXPECT_EQ(read_text(app("config.cfg")).find("from-env"), std::string::npos);
}

TEST_F(StartCore, AFirstPackagedStartOnMacOsPreparesDocumentsZentrel) {
  // Lays out an application bundle: the program sits in Contents/MacOS and its resources in
  // Contents/Resources. The icon's content lets the test recognise the copy made in the data
  // folder.
  write_text(root.file("Zentrel.app/Contents/Resources/static/tbd-team-icon.png"), "icon");
  make_folder(root.file("home/Documents"));
  const CoreObjects core = start_core({root.file("Zentrel.app/Contents/MacOS"), "darwin", root.file("home")}, log_file);
  log_file.close();
  const std::string data = root.file("home/Documents/zentrel");
  EXPECT_EQ(core.folders.data_folder, data);
  EXPECT_EQ(read_text(data + "/static/tbd-team-icon.png"), "icon");
  EXPECT_TRUE(QDir(QString::fromStdString(data + "/streamlabels")).exists());
  EXPECT_EQ(Json::parse(read_text(data + "/config.cfg"))["openfile"], data + "/default-tournament.json");
  EXPECT_EQ(read_text(data + "/logs/zentrel.log"), "zentrel_main - INFO - ====init====\n");
  EXPECT_EQ(core.tournament->placeholder_team.logo_small, data + "/static/tbd-team-icon.png");
}

TEST_F(StartCore, AnInstalledProgramOnLinuxWritesOnlyInTheUsersDataFolder) {
  write_text(root.file("usr/share/zentrel/static/tbd-team-icon.png"), "icon");
  make_folder(root.file("usr/bin"));
  // The fourth folder decides where the data goes: it ends up in xdg/zentrel, not under home.
  const CoreObjects core = start_core({root.file("usr/bin"), "linux", root.file("home"), root.file("xdg")}, log_file);
  log_file.close();
  const std::string data = root.file("xdg/zentrel");
  EXPECT_EQ(core.folders.resource_folder, root.file("usr/share/zentrel"));
  EXPECT_EQ(core.folders.data_folder, data);
  EXPECT_EQ(Json::parse(read_text(data + "/config.cfg"))["openfile"], data + "/default-tournament.json");
  EXPECT_EQ(read_text(data + "/logs/zentrel.log"), "zentrel_main - INFO - ====init====\n");
  EXPECT_EQ(read_text(data + "/static/tbd-team-icon.png"), "icon");
  EXPECT_EQ(core.tournament->output_folder, data + "/streamlabels/");
  // Only the two folders made by the test may exist under usr. QDir sorts by name by default, so
  // the order of the list is fixed.
  EXPECT_EQ(QDir(QString::fromStdString(root.file("usr"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            (QStringList{"bin", "share"}));
  EXPECT_TRUE(QDir(QString::fromStdString(root.file("usr/bin"))).isEmpty());
}

TEST_F(StartCore, ALogThatCannotBeOpenedDoesNotStopTheProgram) {
  // Two ways to block the log: a folder standing where the log file belongs, and a plain file
  // standing where the logs folder belongs. The trailing slash selects the first.
  for (const char* blocker : {"logs/zentrel.log/", "logs"}) {
    TempFolder place;
    const std::string folder = place.file("app");
    if (std::string(blocker).back() == '/') {
      make_folder(folder + "/" + blocker);
    } else {
      write_text(folder + "/" + blocker, "");
    }
    const CoreObjects core = start_core({folder, "linux", root.file("home")}, log_file);
    EXPECT_FALSE(log_file.is_open()) << blocker;
    EXPECT_NE(core.tournament, nullptr) << blocker;
  }
}

TEST_F(StartCore, ADataFolderThatCannotBeWrittenStopsStartUpWithTheReason) {
  write_text(app_folder(), "");  // the program's folder is a plain file: nothing can be made in it
  try {
    start();
    ADD_FAILURE() << "started";
  } catch (const FileWriteError& error) {
    // The log cannot be opened here either, but that alone does not stop a start, so the error
    // that surfaces is the one about config.cfg.
    EXPECT_NE(std::string(error.what()).find("config.cfg"), std::string::npos) << error.what();
  }
}

}  // namespace
