#pragma once

// What the web benchmarks share: a tournament of a given size with real logo
// files, and a stand-in for the window that applies web commands on its own
// thread through the real results desk (the label pass on that thread).
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <QObject>
#include <QString>

#include "app/control_state.h"
#include "app/request_registry.h"
#include "app/results_desk.h"
#include "app/web_command_handler.h"
#include "engine/tournament.h"
#include "stream/label_pass_queue.h"
#include "stream/label_writer.h"
#include "web/web_command_wiring.h"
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

// Lives on the thread that plays the GUI thread; wire it with connect_web_commands
// and itself as the context so the signals are queued there. Runs the commands
// through the real ResultsDesk and, with `write_labels`, asks the label worker
// for a pass as the window does after a game or a swap, keeping the web request
// pending until the pass has written.
class WindowStandIn : public QObject, public WebCommandHandler {
 public:
  WindowStandIn(Tournament& tournament, ControlState& control, RequestRegistry& registry, bool write_labels)
      : control_(control),
        registry_(registry),
        desk_(tournament, control),
        write_labels_(write_labels),
        passes_(label_writer_, tournament, [this] { return desk_.swapped(); }) {
    control_.publish(desk_.allowed());
  }

  void on_team1win_click() override { apply(desk_.win(0)); }
  void on_team2win_click() override { apply(desk_.win(1)); }
  void undo_last_game() override { apply(desk_.undo()); }
  void swap_red_blue() override { apply(desk_.swap_sides()); }
  void force_refresh_ui() override {}
  void force_refresh_stream() override {}

  void wait_until_written() { passes_.wait_until_written(); }
  ResultsDesk& desk() { return desk_; }

 private:
  // As the window's one refresh: buttons, the labels, then the change recorded.
  void apply(StaleViews stale) {
    control_.publish(desk_.allowed());
    if (write_labels_ && includes(stale, StaleViews::labels_now)) passes_.request(registry_.keep_pending());
    desk_.record_change(stale, "");
  }

  ControlState& control_;
  RequestRegistry& registry_;
  ResultsDesk desk_;
  LabelWriter label_writer_;
  bool write_labels_;
  LabelPassQueue passes_;  // last: its worker stops first
};

}  // namespace web_bench
