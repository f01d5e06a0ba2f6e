#pragma once

// What the web benchmarks share: a tournament of a given size with real logo
// files, and the store's side as main builds it (one Core), whose context object
// can live on a thread that plays the GUI thread.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include <QObject>
#include <QString>

#include "engine/tournament.h"
#include "program/core.h"
#include "web/web_server_thread.h"

namespace web_bench {

namespace fs = std::filesystem;

// PNG signature followed by noise: as large and as incompressible as a real logo.
inline std::string png_noise(std::mt19937& random, std::size_t size) {
  std::string bytes = "\x89PNG\r\n\x1a\n";
  while (bytes.size() < size) bytes += static_cast<char>(random() & 0xff);
  return bytes;
}

inline void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// `team_count` teams with icons of `logo_bytes`, `match_count` best-of-3
// matches pairing them in turn, the first `played` of them decided 2-1.
inline void fill_tournament(Tournament& tournament, const fs::path& root, int team_count, int match_count,
                            std::size_t logo_bytes, int played) {
  fs::create_directories(root / "images");
  std::mt19937 random(42);
  tournament.output_folder = (root / "labels").string() + "/";
  tournament.blank_image = (root / "images" / "blank.png").string();
  write_file(tournament.blank_image, png_noise(random, logo_bytes));
  std::vector<std::string> ids;
  for (int t = 0; t < team_count; ++t) {
    const std::string code = "T" + std::to_string(t);
    const fs::path icon = root / "images" / (code + "-icon.png");
    write_file(icon, png_noise(random, logo_bytes));
    ids.push_back(tournament.add_team(Team{"", "Team " + code, code, 0, "", icon.string()}));
  }
  for (int m = 0; m < match_count; ++m) {
    Match match;
    match.best_of = 3;
    match.teams = {ids[(2 * m) % team_count], ids[(2 * m + 1) % team_count]};
    tournament.add_match(match);
  }
  for (int m = 0; m < played; ++m) {
    for (int side : {0, 1, 0}) tournament.game_complete(side);
  }
}

// The store's side as main builds it (one Core, without devices or OBS) over
// `tournament`; with `write_labels` the pipeline asks the label queue for passes
// as in the program, and with a `recovery_folder` it keeps the recovery file there.
// Move `context` to the thread that plays the GUI thread before the server starts.
class StoreSide {
 public:
  StoreSide(std::unique_ptr<Tournament> tournament, bool write_labels, const std::string& recovery_folder = "")
      : core_(options(std::move(tournament), write_labels, recovery_folder)) {
    core_.service().refresh_views();  // publishes what is allowed
  }

  Tournament& tournament() { return core_.tournament(); }
  ControlState& control() { return core_.control(); }
  TournamentService& service() { return core_.service(); }
  CommandQueue& commands() { return core_.commands(); }
  QObject& context() { return core_.store_context(); }
  void wait_until_written() { core_.label_passes().wait_until_written(); }
  ChangePipeline& pipeline() { return core_.pipeline(); }

 private:
  static CoreOptions options(std::unique_ptr<Tournament> tournament, bool write_labels,
                             const std::string& recovery_folder) {
    CoreOptions options = CoreOptions::store_only(recovery_folder);
    options.tournament = std::move(tournament);
    options.write_labels = write_labels;
    return options;
  }

  Core core_;
};

// Binds `server` and starts it serving; says why on standard error when it cannot bind.
inline bool bind_and_start(WebServerThread& server) {
  std::string error;
  if (!server.bind(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  server.start();
  return true;
}

}  // namespace web_bench
