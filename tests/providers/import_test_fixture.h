#pragma once

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/imports/provider_import.h"
#include "app/persistence/tournament_setup.h"
#include "base/logger.h"
#include "program/core.h"
#include "providers/challonge.h"
#include "providers/faceit.h"
#include "support/fake_service.h"

// A tournament whose data folder is a fresh temporary folder (with the shipped
// images, so label passes can run), the program log open there, and a fake
// service for the provider to talk to. An import reaches the store as the
// program's does: through the tournament service and its pipeline, whose label
// pass writes the labels.
class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.isValid());
    root_ = temp_.path().toStdString();
    std::filesystem::copy(std::string(ZENTREL_SOURCE_DIR) + "/static", root_ + "/static",
                          std::filesystem::copy_options::recursive);
    log_file_.open(root_ + "/zentrel.log");
    setup(tournament, root_);
  }

  std::string log_text() const { return read_text_file(root_ + "/zentrel.log"); }
  bool labels_written() {
    label_passes.wait_until_written();
    return std::filesystem::exists(tournament.output_folder + "match-1-teams.txt");
  }
  // A Challonge poll built off the store and put in its place through the service.
  ChallongeLoad import_challonge(const Json& poll_result) {
    BuiltImport built = built_challonge_import(tournament.snapshot(), poll_result, "spring-cup", log);
    const ChallongeLoad load{!built.stop_reason, built.stop_reason.value_or("")};
    tournament_service.take_import(std::move(built));
    return load;
  }

  // The folder of real service replies recorded elsewhere: ZENTREL_FIXTURES_DIR
  // from the environment, else the one beside the repository. It may be absent.
  static std::string recordings_dir() {
    const char* chosen = std::getenv("ZENTREL_FIXTURES_DIR");
    return chosen && *chosen ? chosen : ZENTREL_FIXTURES_DIR;
  }
  // One recorded reply; only for tests that skip when recordings_dir() is absent.
  static std::string fixture(const std::string& name) { return read_text_file(recordings_dir() + "/" + name); }
  // One of this folder's hand-written replies.
  static std::string data(const std::string& name) { return provider_data(name); }

  // Labels written, no recovery copy, no devices, no OBS.
  static CoreOptions import_core_options(const Logger& log) {
    CoreOptions options = CoreOptions::store_only();
    options.config = Config(std::filesystem::temp_directory_path().string());
    options.logger = log;
    return options;
  }

  LogFile log_file_;  // before everything that logs to it
  Logger log = Logger::main(log_file_);
  Core core{import_core_options(log)};
  Tournament& tournament = core.tournament();
  LabelPassQueue& label_passes = core.label_passes();
  Config& config = core.config();
  TournamentService& tournament_service = core.service();
  FakeService service;

 private:
  QTemporaryDir temp_;
  std::string root_;
};
