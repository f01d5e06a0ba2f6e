#pragma once

#include <QObject>

#include <optional>
#include <string>

#include "ui/panel_context.h"

// The matches tab: the match list, adding a match from two team choices and a
// best-of, editing and reordering the selected one, and deleting it behind its
// confirmation.
class MatchesPanel : public QObject {
 public:
  explicit MatchesPanel(PanelContext context);

  void connect_buttons();
  // Connected last in set-up, so the changes set-up makes do not run the handler.
  void connect_fields();
  // No team chosen in any of the four team choices.
  void clear_team_choices();
  void show(StaleViews stale);
  void show_team_choices();
  void show_matches();
  void disable_move_buttons();

  const std::optional<std::string>& selected_match() const { return selected_match_; }

  // ---- commands, all guarded ----
  void on_match_dropdown_change();
  void add_match();
  void match_selected();
  void edit_match();
  void confirm_delete_match();  // logged
  void delete_match();
  void match_move_up();
  void match_move_down();

 private:
  void reset_dropdowns();
  void match_reorder(int step);

  PanelContext context_;
  const FormWidgets& form_ = context_.form;
  std::optional<std::string> selected_match_;
};
