#pragma once

// What the web benchmarks share: a tournament of a given size with real logo
// files, and a stand-in for the window that applies web commands on its own
// thread like the window's handlers (the game, the swap reset, the label pass on
// that thread, the button states).
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <QObject>
#include <QString>

#include "app/control_state.h"
#include "app/request_registry.h"
#include "engine/tournament.h"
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

// Lives on the thread that plays the GUI thread; connect the server's signals
// with it as the context so they are queued there.
class WindowStandIn : public QObject {
 public:
  WindowStandIn(Tournament& tournament, ControlState& control, bool write_labels)
      : tournament_(tournament), control_(control), write_labels_(write_labels) {
    set_button_states();
  }

  void team_won(int side) {
    const long long before = tournament_.current_match;
    tournament_.game_complete(side);
    set_button_states();
    if (tournament_.current_match != before) control_.swapstate = false;
    if (write_labels_) tournament_.write_to_stream(control_.swapstate.load());
  }
  void undo() {
    if (tournament_.game_history.empty()) return;
    const long long before = tournament_.current_match;
    tournament_.undo();
    if (tournament_.current_match != before) control_.swapstate = false;
    set_button_states();
  }
  void swap_red_blue() {
    control_.swapstate = !control_.swapstate;
    if (write_labels_) tournament_.write_to_stream(control_.swapstate.load());
  }
  void set_button_states() {
    const bool current = tournament_.current_match < static_cast<long long>(tournament_.schedule.size());
    control_.undo_enabled = !tournament_.game_history.empty();
    control_.swap_enabled = current;
    control_.team1_win_enabled = current;
    control_.team2_win_enabled = current;
  }

 private:
  Tournament& tournament_;
  ControlState& control_;
  bool write_labels_;
};

// The wiring start-up makes, with the stand-in as the window.
inline void wire(WebServerThread& server, WindowStandIn& window, RequestRegistry& registry) {
  QObject::connect(&server, &WebServerThread::web_undo, &window, [&window](const QString&) { window.undo(); });
  QObject::connect(&server, &WebServerThread::web_team1_win, &window, [&](const QString& id) {
    registry.from_api([&window] { window.team_won(0); })(id.toStdString());
  });
  QObject::connect(&server, &WebServerThread::web_team2_win, &window, [&](const QString& id) {
    registry.from_api([&window] { window.team_won(1); })(id.toStdString());
  });
  QObject::connect(&server, &WebServerThread::web_swap_sides, &window, [&](const QString& id) {
    registry.from_api([&window] { window.swap_red_blue(); })(id.toStdString());
  });
}

}  // namespace web_bench
