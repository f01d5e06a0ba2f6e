/*
 * Fills the team list from the tournament and turns the add, edit and delete controls into calls
 * to the tournament service. Selecting a row copies that team into the edit fields and remembers
 * its id; editing then builds a whole Team from those fields under that id. A picked picture lives
 * in its label's filename marker, so the marker and not the label's text is what add and edit read
 * back. The list is rebuilt from the tournament when show() is told that the team views are stale.
 */
#include "ui/teams_panel.h"

#include "app/commands/tournament_service.h"
#include "engine/tournament.h"
#include "ui/error_dialog.h"
#include "ui/list_rows.h"
#include "ui/number_text.h"
#include "ui/picture_choice.h"
#include "ui/roster_text.h"
#include "ui/widget_values.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <utility>

namespace {

const char kNoLogo[] = "No Logo.";
const char kNoHeroIcon[] = "No Hero Icon.";
const char kNoIcon[] = "No Icon.";

// A label without a marker gives an empty string, the same value show_picture() takes to mean that
// the team has no picture.
std::string marker_or_empty(const QLabel* label) {
  const std::optional<QString> path = filename_marker(label);
  return path ? path->toStdString() : std::string();
}

// Text and marker change together: clearing only the text would still hand the old path to the
// next add or edit.
void clear_picture(QLabel* label, const char* shown) {
  label->setText(QString::fromUtf8(shown));
  set_filename_marker(label, std::nullopt);
}

// Shows the team's picture and keeps its path in the marker, so an edit that picks
// no new file keeps the picture.
void show_picture(QLabel* label, const std::string& path, const char* when_none) {
  if (path.empty()) {
    clear_picture(label, when_none);
    return;
  }
  const QString full_path = QString::fromStdString(path);
  label->setText(base_name(full_path));
  set_filename_marker(label, full_path);
}

// Null when nothing is selected, so callers test the result before using it. The row still belongs
// to the list.
QListWidgetItem* first_selected(const QListWidget* list) {
  const QList<QListWidgetItem*> selection = list->selectedItems();
  return selection.isEmpty() ? nullptr : selection.first();
}

// The roster field is the form's own, added in code below the edit fields.
QPlainTextEdit* add_players_field(QGroupBox* group) {
  // The cast is unchecked: the group must exist and its layout must be a grid.
  auto* grid = static_cast<QGridLayout*>(group->layout());
  // Rows count from zero, so rowCount() is the first free one: with 5 rows, the caption goes into
  // row 5 and the field into row 6, each across all columns.
  const int row = grid->rowCount();
  auto* caption = new QLabel(QObject::tr("Players, one a line: name | pronouns | picture"), group);
  caption->setObjectName("edit_team_players_caption");
  auto* field = new QPlainTextEdit(group);
  field->setObjectName("edit_team_players_field");
  // Tab moves on to the next widget instead of typing a tab character into the roster.
  field->setTabChangesFocus(true);
  field->setMaximumHeight(120);
  grid->addWidget(caption, row, 0, 1, grid->columnCount());
  grid->addWidget(field, row + 1, 0, 1, grid->columnCount());
  return field;
}

}  // namespace

// Members are initialised in the order the class declares them, so context_ is already filled when
// players_field_ looks up the group through it.
TeamsPanel::TeamsPanel(PanelContext context)
    : context_(std::move(context)),
      players_field_(add_players_field(context_.window.findChild<QGroupBox*>("edit_team_group"))) {
  italic_font_.setItalic(true);
}

void TeamsPanel::connect_buttons() {
  const auto on_click = [this](QAbstractButton* button, void (TeamsPanel::*command)()) {
    connect(button, &QAbstractButton::clicked, this, [this, command] { (this->*command)(); });
  };
  on_click(form_.add_team_button, &TeamsPanel::add_team);
  on_click(form_.edit_team_button, &TeamsPanel::edit_team);
  on_click(form_.delete_team_button, &TeamsPanel::delete_team);
  // The signal is clicked, which Qt emits for the operator's click but not when code calls
  // setChecked().
  on_click(form_.delete_team_confirm_checkbox, &TeamsPanel::confirm_delete_team);
  const std::pair<QPushButton*, QLabel*> pictures[] = {{form_.add_team_icon_button, form_.add_team_icon_label},
                                                       {form_.add_team_hero_button, form_.add_team_hero_label},
                                                       {form_.edit_team_icon_button, form_.edit_team_icon_label},
                                                       {form_.edit_team_hero_button, form_.edit_team_hero_label}};
  for (const auto& [button, label] : pictures) {
    // `label = label` makes a plain copy of the pointer, because a structured binding cannot be
    // captured by name before C++20.
    connect(button, &QPushButton::clicked, this, [this, label = label] { choose_picture_for(label); });
  }
  connect(form_.team_list_widget, &QListWidget::itemSelectionChanged, this, [this] { team_selected(); });
}

void TeamsPanel::connect_fields() {
  for (QLineEdit* field : {form_.add_team_name_field, form_.add_team_tricode_field}) {
    connect(field, &QLineEdit::textChanged, this, [this] { on_team_text_change(); });
  }
}

void TeamsPanel::clear_pictures() {
  for (QLabel* picture : {form_.add_team_icon_label, form_.add_team_hero_label, form_.edit_team_icon_label,
                          form_.edit_team_hero_label}) {
    // Only the marker goes; the label's text stays as it is.
    set_filename_marker(picture, std::nullopt);
  }
}

void TeamsPanel::show(StaleViews stale) {
  if (includes(stale, StaleViews::teams)) show_teams();
}

// Clearing the list drops the selection too, while selected_team_ keeps its id. The placeholder is
// skipped in the loop and added once at the end, so it is the last row.
void TeamsPanel::show_teams() {
  const Tournament& tournament = context_.tournament;
  form_.team_list_widget->clear();
  for (const auto& [id, team] : tournament.teams) {
    if (id != PLACEHOLDER_ID) add_team_row(team, true);
  }
  add_team_row(tournament.placeholder_team, false);
}

void TeamsPanel::add_team_row(const Team& team, bool selectable) {
  auto* row = new QListWidgetItem(QString::fromStdString(team.get_display_name()));
  set_row_id(row, team.id);
  if (!selectable) {
    row->setFont(italic_font_);
    // Only the selectable flag is taken away. Without it the placeholder cannot become the
    // selected row that editing and deleting start from.
    row->setFlags(row->flags() & ~Qt::ItemIsSelectable);
  }
  form_.team_list_widget->addItem(row);
}

void TeamsPanel::choose_picture_for(QLabel* label) {
  context_.errors.run_guarded([this, label] { choose_picture(context_.dialogs, &context_.window, label); });
}

void TeamsPanel::on_team_text_change() {
  context_.errors.run_guarded([this] {
    // One of the two is enough: an empty name with the tricode "ABC" enables the button.
    // add_team() applies the same test.
    const bool has_text =
        !form_.add_team_name_field->text().isEmpty() || !form_.add_team_tricode_field->text().isEmpty();
    form_.add_team_button->setEnabled(has_text);
  });
}

void TeamsPanel::add_team() {
  context_.errors.run_guarded([this] {
    Team team;
    team.name = form_.add_team_name_field->text().toStdString();
    team.tricode = form_.add_team_tricode_field->text().toStdString();
    if (team.name.empty() && team.tricode.empty()) return;
    team.points = points_from_text(form_.add_team_points_field->text());
    team.logo_small = marker_or_empty(form_.add_team_icon_label);
    team.logo_big = marker_or_empty(form_.add_team_hero_label);
    context_.service.add_team(team);
    // Reached only when the service call returned, so after a failure the typed input is still
    // there to correct. Emptying the name and tricode also runs on_team_text_change() once
    // connected, which disables the add button.
    for (QLineEdit* field : {form_.add_team_name_field, form_.add_team_tricode_field, form_.add_team_points_field}) {
      field->clear();
    }
    clear_picture(form_.add_team_icon_label, kNoLogo);
    clear_picture(form_.add_team_hero_label, kNoHeroIcon);
  });
}

void TeamsPanel::team_selected() {
  context_.errors.run_guarded([this] {
    const QListWidgetItem* row = first_selected(form_.team_list_widget);
    // Losing the selection changes nothing here: the edit fields and selected_team_ keep the last
    // team.
    if (!row) return;
    selected_team_ = row_id(row);
    const Team team = context_.tournament.get_team(*selected_team_);
    form_.edit_team_tricode_field->setText(QString::fromStdString(team.tricode));
    form_.edit_team_name_field->setText(QString::fromStdString(team.name));
    form_.edit_team_points_field->setText(QString::number(team.points));
    for (QPushButton* button : {form_.edit_team_icon_button, form_.edit_team_hero_button, form_.edit_team_button}) {
      button->setEnabled(true);
    }
    show_picture(form_.edit_team_icon_label, team.logo_small, kNoLogo);
    show_picture(form_.edit_team_hero_label, team.logo_big, kNoHeroIcon);
    players_field_->setPlainText(roster_text(team.players));
  });
}

void TeamsPanel::edit_team() {
  context_.errors.run_guarded([this] {
    // The remembered id alone is not enough, since it outlives the selection when the list is
    // rebuilt.
    if (!first_selected(form_.team_list_widget) || !selected_team_) return;
    // Starts from an empty Team, not from the stored one: a member that is not set below reaches
    // the service with its default value.
    Team team;
    team.id = *selected_team_;
    team.name = form_.edit_team_name_field->text().toStdString();
    team.tricode = form_.edit_team_tricode_field->text().toStdString();
    team.logo_small = marker_or_empty(form_.edit_team_icon_label);
    team.logo_big = marker_or_empty(form_.edit_team_hero_label);
    team.points = points_from_text(form_.edit_team_points_field->text());
    team.players = roster_from_text(players_field_->toPlainText());
    context_.service.edit_team(team);
    for (QLineEdit* field : {form_.edit_team_name_field, form_.edit_team_tricode_field, form_.edit_team_points_field}) {
      field->clear();
    }
    players_field_->clear();
    clear_picture(form_.edit_team_icon_label, kNoIcon);
    form_.edit_match_button->setEnabled(false);
  });
}

void TeamsPanel::confirm_delete_team() {
  follow_confirmation(context_.log, "confirm_delete_team", form_.delete_team_confirm_checkbox,
                      form_.delete_team_button);
}

void TeamsPanel::delete_team() {
  context_.errors.run_guarded([this] {
    QListWidgetItem* row = first_selected(form_.team_list_widget);
    // The tick is tested here as well, so deleting does not rest on the button's enabled state
    // alone.
    if (!row || !form_.delete_team_confirm_checkbox->isChecked()) return;
    // The id is copied out before the row is handed on, so the service call needs only the copy
    // and not the row.
    const std::string team_id = row_id(row);
    take_confirmed_row(form_.team_list_widget, form_.team_list_widget->row(row), form_.delete_team_confirm_checkbox,
                       form_.delete_team_button);
    context_.service.delete_team(team_id);
  });
}
