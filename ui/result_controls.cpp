#include "ui/ui.h"

#include "app/config.h"
#include "app/control_state.h"
#include "app/logger.h"
#include "engine/tournament.h"

#include <QListWidget>

#include <stdexcept>

void Ui::on_team1win_click() {
  logged("on_team1win_click", [this] { team_won(0); });
}

void Ui::on_team2win_click() {
  logged("on_team2win_click", [this] { team_won(1); });
}

// The labels are written here, on the GUI thread, before returning, so a web win
// command counts as done only once the new score is on air.
void Ui::team_won(int side) {
  Logger::main().debug("team " + std::to_string(side) + " won");
  const long long position_before = current_match_position();
  broadcast.game_complete(side);
  // The next match starts unswapped; reset before the side labels are redrawn so
  // the window and the stream show the same sides.
  if (current_match_position() != position_before) set_swapstate(false);
  refresh_team_win_labels();
  set_button_states();
  update_schedule();
  update_standings();
  write_to_stream_now();
}

void Ui::swap_red_blue() {
  logged("swap_red_blue", [this] {
    set_swapstate(!swapstate_);
    write_to_stream_now();
    refresh_team_win_labels();
  });
}

void Ui::undo_button() {
  logged("undo_button", [this] {
    if (broadcast.game_history.empty()) return;
    const long long position_before = current_match_position();
    broadcast.undo();
    if (current_match_position() != position_before) set_swapstate(false);
    write_to_stream_if_enabled();
    update_schedule();
    update_standings();
    refresh_team_win_labels();
    set_button_states();
  });
}

void Ui::match_reorder(const std::string& direction) {
  if (direction != "up" && direction != "down") throw std::invalid_argument("Unknown direction: " + direction);
  const int row = form.match_list_widget->currentRow();
  if (row < 0) return;
  const long long target = direction == "up" ? row - 1 : row + 1;
  if (target < 0 || target >= static_cast<long long>(broadcast.schedule.size())) return;
  if (!broadcast.swap_matches(row, target)) {
    show_error("REARRANGE_MIXED_FINISH_STATE");
    return;
  }
  disable_move_buttons();
  populate_matches();
  update_schedule();
  set_button_states();
  refresh_team_win_labels();
  write_to_stream_if_enabled();
}

void Ui::match_move_up() {
  guarded([this] { match_reorder("up"); });
}

void Ui::match_move_down() {
  guarded([this] { match_reorder("down"); });
}

void Ui::clear_matches_and_game_history() {
  logged("clear_matches_and_game_history", [this] {
    broadcast.clear_matches_and_game_history();
    populate_matches();
    update_schedule();
    update_standings();
    refresh_team_win_labels();
    set_button_states();
  });
}

void Ui::write_to_stream_if_enabled() {
  if (config.auto_write_to_stream()) force_refresh_stream();
}

// The pass reads the side swap only once it holds the label writer's lock, so a
// pass that waited behind another one still shows the sides of the moment it writes.
void Ui::force_refresh_stream() {
  guarded([this] {
    label_passes_.start([&tournament = broadcast, &state = control_state_] {
      tournament.write_to_stream([&state] { return state.swapstate.load(); });
    });
  });
}

void Ui::write_to_stream_now() { broadcast.write_to_stream(swapstate_); }

void Ui::wait_for_label_passes() { label_passes_.wait_for_all(); }
