#pragma once

#include <QFont>
#include <QObject>

#include <optional>
#include <string>

#include "ui/panel_context.h"

class QLabel;
class QPlainTextEdit;
struct Team;

// The teams tab: the team list, adding a team, editing the selected one (its
// roster too) and deleting it behind its confirmation.
class TeamsPanel : public QObject {
 public:
  explicit TeamsPanel(PanelContext context);

  void connect_buttons();
  // Connected last in set-up, so the changes set-up makes do not run the handler.
  void connect_fields();
  // The pictures of both team panels show no file.
  void clear_pictures();
  void show(StaleViews stale);
  void show_teams();

  const std::optional<std::string>& selected_team() const { return selected_team_; }

  // ---- commands, all guarded ----
  void on_team_text_change();
  void add_team();
  void team_selected();
  void edit_team();
  void confirm_delete_team();  // logged
  void delete_team();

 private:
  void add_team_row(const Team& team, bool selectable);
  void choose_picture_for(QLabel* label);  // guarded

  PanelContext context_;
  const FormWidgets& form_ = context_.form;
  QPlainTextEdit* players_field_;  // the selected team's roster, below its other fields
  QFont italic_font_;  // the placeholder team's row
  std::optional<std::string> selected_team_;
};
