#pragma once

// What the web benchmarks share: a tournament of a given size with real logo
// files, and the store's side as main builds it (tournament service, pipeline,
// label queue), whose context object can live on a thread that plays the GUI thread.
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include <QObject>
#include <QString>

#include "app/change_pipeline.h"
#include "app/command_queue.h"
#include "app/config.h"
#include "app/control_state.h"
#include "app/recovery_writer.h"
#include "app/tournament_service.h"
#include "engine/tournament.h"
#include "stream/label_pass_queue.h"
#include "stream/label_writer.h"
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

// The service, pipeline and command queue over `tournament`, as main builds
// them; with `write_labels` the pipeline asks the label queue for passes as in
// the program, and with a `recovery_folder` it keeps the recovery file there.
// Move `context` to the thread that plays the GUI thread before the server starts.
class StoreSide {
 public:
  StoreSide(Tournament& tournament, ControlState& control, bool write_labels, const std::string& recovery_folder = "")
      : recovery_(recovery_folder.empty() ? nullptr : std::make_unique<RecoveryWriter>(recovery_folder, Logger())),
        passes_(label_writer_, tournament, [&control] { return control.swapstate.load(); }),
        pipeline_(tournament, control, config_, write_labels ? &passes_ : nullptr, recovery_.get()),
        service_(tournament, control, config_, pipeline_),
        commands_(context_, service_, control, Logger()) {
    service_.refresh_views();  // publishes what is allowed
  }

  TournamentService& service() { return service_; }
  CommandQueue& commands() { return commands_; }
  QObject& context() { return context_; }
  void wait_until_written() { passes_.wait_until_written(); }
  ChangePipeline& pipeline() { return pipeline_; }

 private:
  Config config_{"", Json::object()};
  LabelWriter label_writer_;
  std::unique_ptr<RecoveryWriter> recovery_;
  LabelPassQueue passes_;  // before the pipeline: it outlives every request
  ChangePipeline pipeline_;
  TournamentService service_;
  QObject context_;
  CommandQueue commands_;
};

}  // namespace web_bench
