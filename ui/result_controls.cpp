#include "ui/ui.h"

#include "engine/errors.h"
#include "app/tournament_service.h"
#include "base/logger.h"
#include "stream/label_pass_queue.h"

#include <QListWidget>

#include <stdexcept>

void Ui::on_team1win_click() {
  logged("on_team1win_click", [this] { team_won(0); });
}

void Ui::on_team2win_click() {
  logged("on_team2win_click", [this] { team_won(1); });
}

// The labels are written by the label worker; the pipeline keeps a bracketed
// request pending until they are, so it counts as done only once the new score
// is on air, while the GUI thread is free again at once.
void Ui::team_won(int side) {
  log_.debug("team " + std::to_string(side) + " won");
  service_.win(side);
}

void Ui::swap_red_blue() {
  logged("swap_red_blue", [this] { service_.swap_sides(); });
}

void Ui::undo_last_game() {
  logged("undo_last_game", [this] { service_.undo(); });
}

void Ui::match_reorder(const std::string& direction) {
  if (direction != "up" && direction != "down") throw std::invalid_argument("Unknown direction: " + direction);
  const int row = form.match_list_widget->currentRow();
  if (row < 0) return;
  const long long target = direction == "up" ? row - 1 : row + 1;
  try {
    if (service_.move_match(row, target).stale == StaleViews::none) return;
  } catch (const ZentrelError& error) {
    show_refusal(error);
    return;
  }
  disable_move_buttons();
}

void Ui::match_move_up() {
  guarded([this] { match_reorder("up"); });
}

void Ui::match_move_down() {
  guarded([this] { match_reorder("down"); });
}

void Ui::clear_matches_and_game_history() {
  logged("clear_matches_and_game_history", [this] { service_.clear_results(); });
}

// The pass reads the side swap only once it holds the label writer's lock, so a
// pass that waited behind another one still shows the sides of the moment it writes.
void Ui::force_refresh_stream() {
  guarded([this] { service_.refresh_labels(); });
}

void Ui::wait_for_label_passes() { label_passes_.wait_until_written(); }
