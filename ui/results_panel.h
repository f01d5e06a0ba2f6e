#pragma once

#include <QFont>
#include <QObject>
#include <QString>

#include <array>
#include <string>
#include <vector>

#include "ui/panel_context.h"

class TextFit;

// The match on air (win buttons, side labels, scores, best-of, swap, undo), the
// schedule, the standings, "up next", clearing the results and the two refresh
// buttons. Its buttons follow what the service allows, as the web controller's
// do through the pipeline; it writes nothing the web reads.
class ResultsPanel : public QObject {
 public:
  explicit ResultsPanel(PanelContext context);

  void connect_buttons();
  // Redraws what `stale` names of this panel.
  void show(StaleViews stale);

  // ---- commands ----
  void on_team1win_click();  // logged
  void on_team2win_click();  // logged
  void undo_last_game();     // logged
  void swap_red_blue();      // logged
  void clear_matches_and_game_history();  // logged
  void force_refresh_stream();  // guarded
  void force_refresh_ui();      // logged

  // ---- views ----
  void rebuild_schedule_rows();
  void update_schedule();
  void update_standings();
  void refresh_team_win_labels();
  void set_button_states();

 private:
  void team_won(int side);
  void set_team_win_buttons_enabled(bool new_state);
  void show_empty_match();
  void keep_current_match_in_view();

  // What a schedule row shows, as update_schedule() last set it.
  struct ScheduleRowShown {
    std::string first, second;
    std::array<int, 2> scores{};
    int best_of = 0;
    const QFont* font = nullptr;
    bool operator==(const ScheduleRowShown&) const = default;
  };

  PanelContext context_;
  const FormWidgets& form_ = context_.form;
  QFont normal_font_;  // schedule rows neither current nor finished
  QFont bold_font_;    // the current match's schedule row
  QFont strike_font_;  // finished matches' schedule rows
  // The form's texts for the current match while there is none.
  struct EmptyMatchTexts {
    QString blue, red, first_score, second_score, best_of;
  } empty_match_texts_;
  // Every text of the win buttons and side labels goes through these (children
  // of their widgets), so a long name stays readable.
  TextFit* win_texts_[2] = {};
  TextFit* blue_text_ = nullptr;
  TextFit* red_text_ = nullptr;
  // A row shown as it was is left alone: building every row's text again was
  // most of a win's cost in the window at 256 matches. Emptied whenever the
  // rows are rebuilt.
  std::vector<ScheduleRowShown> schedule_rows_;
};
