#pragma once

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/logger.h"
#include "engine/tournament.h"
#include "stream/label_writer.h"

// A tournament whose label folder and blank image live in a fresh temporary
// folder, with the program log open there so tests can read the records a pass
// makes.
class LabelFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.isValid());
    root_ = temp_.path().toStdString() + "/";
    log_file.open(root_ + "zentrel.log");
    tournament.output_folder = root_ + "streamlabels/";
    tournament.blank_image = write_source("blank.png", blank_bytes);
  }
  LogFile log_file;
  LabelWriter label_writer{Logger::main(log_file)};  // this test's own, as main makes one for the program

  static inline const std::string blank_bytes{"\x89PNG\r\n\x1a\nblank\0\r\n", 17};

  // A file outside the label folder (a team's logo, the blank image); returns its path.
  std::string write_source(const std::string& name, const std::string& bytes) const {
    const std::string path = root_ + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::string label_path(const std::string& name) const { return tournament.output_folder + name; }
  bool has_label(const std::string& name) const { return std::filesystem::exists(label_path(name)); }

  // The bytes of a label file; fails the test when it is missing.
  std::string label(const std::string& name) const {
    std::ifstream file(label_path(name), std::ios::binary);
    EXPECT_TRUE(file.good()) << "missing label file " << name;
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }

  // Every file in the label folder (hidden ones included, not those of its
  // subfolders) with its bytes.
  std::map<std::string, std::string> label_folder() const { return read_folder(tournament.output_folder); }

  // The label folder's hidden files and the files in its folder of temporary files.
  std::vector<std::string> temporary_files() const {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : label_folder()) {
      if (name.front() == '.') names.push_back(name);
    }
    for (const auto& [name, bytes] : read_folder(label_path(".tmp"))) names.push_back(".tmp/" + name);
    return names;
  }

  static std::map<std::string, std::string> read_folder(const std::string& folder) {
    std::map<std::string, std::string> files;
    if (!std::filesystem::is_directory(folder)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.is_directory()) continue;
      std::ifstream file(entry.path(), std::ios::binary);
      std::stringstream bytes;
      bytes << file.rdbuf();
      files[entry.path().filename().string()] = bytes.str();
    }
    return files;
  }

  std::vector<std::string> log_records() const {
    std::ifstream file(root_ + "zentrel.log");
    std::vector<std::string> records;
    for (std::string line; std::getline(file, line);) records.push_back(line);
    return records;
  }

  std::string add_team(const std::string& name, const std::string& tricode, const std::string& logo_small = "",
                       const std::string& logo_big = "") {
    return tournament.add_team(Team{"", name, tricode, 0, logo_big, logo_small});
  }

  // Adds a match at the end of the schedule; returns its id.
  std::string add_match(const std::string& team1, const std::string& team2, int best_of = 1) {
    Match match;
    match.teams = {team1, team2};
    match.best_of = best_of;
    tournament.add_match(match);
    return match.id;
  }

  void record_games(std::initializer_list<int> sides) {
    for (int side : sides) tournament.game_complete(side);
  }

  QTemporaryDir temp_;
  std::string root_;
  Tournament tournament;
};
