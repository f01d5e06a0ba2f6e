#include "ui/ui.h"

#include "app/config.h"
#include "app/logger.h"
#include "app/request_registry.h"
#include "app/results_desk.h"
#include "engine/tournament.h"

#include <QListWidget>

#include <stdexcept>

void Ui::on_team1win_click() {
  logged("on_team1win_click", [this] { team_won(0); });
}

void Ui::on_team2win_click() {
  logged("on_team2win_click", [this] { team_won(1); });
}

// The labels are written by the label worker; a web win's request stays pending
// until they are (write_to_stream_now), so it counts as done only once the new
// score is on air, while the GUI thread is free again at once.
void Ui::team_won(int side) {
  log_.debug("team " + std::to_string(side) + " won");
  refresh(desk_.win(side));
}

void Ui::swap_red_blue() {
  logged("swap_red_blue", [this] { refresh(desk_.swap_sides()); });
}

void Ui::undo_last_game() {
  logged("undo_last_game", [this] { refresh(desk_.undo()); });
}

void Ui::match_reorder(const std::string& direction) {
  if (direction != "up" && direction != "down") throw std::invalid_argument("Unknown direction: " + direction);
  const int row = form.match_list_widget->currentRow();
  if (row < 0) return;
  const long long target = direction == "up" ? row - 1 : row + 1;
  if (target < 0 || target >= static_cast<long long>(tournament.schedule.size())) return;
  if (!tournament.swap_matches(row, target)) {
    show_error("REARRANGE_MIXED_FINISH_STATE");
    return;
  }
  disable_move_buttons();
  refresh(StaleViews::matches | StaleViews::schedule | StaleViews::current_match | StaleViews::labels);
}

void Ui::match_move_up() {
  guarded([this] { match_reorder("up"); });
}

void Ui::match_move_down() {
  guarded([this] { match_reorder("down"); });
}

void Ui::clear_matches_and_game_history() {
  logged("clear_matches_and_game_history", [this] {
    tournament.clear_matches_and_game_history();
    refresh(StaleViews::matches | StaleViews::schedule | StaleViews::standings | StaleViews::current_match);
  });
}

void Ui::write_to_stream_if_enabled() {
  if (config.auto_write_to_stream()) force_refresh_stream();
}

// The pass reads the side swap only once it holds the label writer's lock, so a
// pass that waited behind another one still shows the sides of the moment it writes.
void Ui::force_refresh_stream() {
  guarded([this] { label_passes_.request(); });
}

// Inside a web command's bracket, its request stays pending until the pass is done.
void Ui::write_to_stream_now() { label_passes_.request(registry_.keep_pending()); }

void Ui::wait_for_label_passes() { label_passes_.wait_until_written(); }
