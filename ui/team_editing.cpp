/*
 * Fills, reads and clears the form's team fields and passes new, changed and deleted teams to the
 * service. A picture travels as a path in its label's filename marker: set_team_icon or
 * show_picture writes it, and add_team or edit_team reads it back. Selecting a row loads the edit
 * fields and sets selected_team, the id edit_team stores under. Deleting takes a selected row plus
 * a ticked confirmation, which is used up by the deletion.
 */
#include "ui/ui.h"

#include "app/tournament_service.h"
#include "engine/tournament.h"
#include "ui/dialogs.h"
#include "ui/number_text.h"
#include "ui/widget_values.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

const char kNoLogo[] = "No Logo.";
const char kNoHeroIcon[] = "No Hero Icon.";
const char kNoIcon[] = "No Icon.";

// No marker becomes an empty string, the same value show_picture treats as "no picture".
std::string marker_or_empty(const QLabel* label) {
  const std::optional<QString> path = filename_marker(label);
  return path ? path->toStdString() : std::string();
}

// Text and marker are reset together; a marker left behind would be stored with the next team even
// though the label shows no picture.
void clear_picture(QLabel* label, const char* shown) {
  label->setText(QString::fromUtf8(shown));
  set_filename_marker(label, std::nullopt);
}

// Shows the team's picture and keeps its path in the marker, so an edit that picks
// no new file keeps the picture.
void show_picture(QLabel* label, const std::string& path, const char* when_none) {
  // The marker has to be cleared here too, or the previously selected team's path would be saved
  // for this one.
  if (path.empty()) {
    clear_picture(label, when_none);
    return;
  }
  const QString full_path = QString::fromStdString(path);
  label->setText(base_name(full_path));
  set_filename_marker(label, full_path);
}

QListWidgetItem* first_selected(const QListWidget* list) {
  const QList<QListWidgetItem*> selection = list->selectedItems();
  return selection.isEmpty() ? nullptr : selection.first();
}

}  // namespace

void Ui::on_team_text_change() {
  guarded([this] {
    // One filled field is enough, and the text is not trimmed, so a single space counts.
    const bool has_text = !form.add_team_name_field->text().isEmpty() || !form.add_team_tricode_field->text().isEmpty();
    form.add_team_button->setEnabled(has_text);
  });
}

void Ui::add_team() {
  guarded([this] {
    Team team;
    team.name = form.add_team_name_field->text().toStdString();
    team.tricode = form.add_team_tricode_field->text().toStdString();
    if (team.name.empty() && team.tricode.empty()) return;
    // Read before the service call and the clearing below, so if this throws, the typed input
    // stays in the form.
    team.points = points_from_text(form.add_team_points_field->text());
    team.logo_small = marker_or_empty(form.add_team_icon_label);
    team.logo_big = marker_or_empty(form.add_team_hero_label);
    service_.add_team(team);
    for (QLineEdit* field : {form.add_team_name_field, form.add_team_tricode_field, form.add_team_points_field}) {
      field->clear();
    }
    clear_picture(form.add_team_icon_label, kNoLogo);
    clear_picture(form.add_team_hero_label, kNoHeroIcon);
  });
}

void Ui::add_team_icon() { set_team_icon(form.add_team_icon_label); }
void Ui::add_team_hero() { set_team_icon(form.add_team_hero_label); }
void Ui::edit_team_icon() { set_team_icon(form.edit_team_icon_label); }
void Ui::edit_team_hero() { set_team_icon(form.edit_team_hero_label); }
// This label's marker is read by edit_tournament_config, not by the team commands here.
void Ui::add_tbd_icon() { set_team_icon(form.edit_tbd_team_icon_current_icon); }

void Ui::set_team_icon(QLabel* label) {
  guarded([this, label] {
    const QString path = dialogs_.open_file_name(
        this, "Select a team icon", "Image Files (*.png *.jpg *.gif *.mp4 *.mov *.avi *.mkv);;All Files (*)",
        QString());
    // With no path the label keeps its earlier picture and marker.
    if (path.isEmpty()) return;
    // The marker holds the full path, while the label shows just the base name.
    set_filename_marker(label, path);
    label->setText(base_name(path));
  });
}

void Ui::team_selected() {
  guarded([this] {
    const QListWidgetItem* row = first_selected(form.team_list_widget);
    // An emptied selection leaves selected_team and the edit fields as they were.
    if (!row) return;
    selected_team = row_id(row);
    const Team team = tournament.get_team(*selected_team);
    form.edit_team_tricode_field->setText(QString::fromStdString(team.tricode));
    form.edit_team_name_field->setText(QString::fromStdString(team.name));
    form.edit_team_points_field->setText(QString::number(team.points));
    for (QPushButton* button : {form.edit_team_icon_button, form.edit_team_hero_button, form.edit_team_button}) {
      button->setEnabled(true);
    }
    show_picture(form.edit_team_icon_label, team.logo_small, kNoLogo);
    show_picture(form.edit_team_hero_label, team.logo_big, kNoHeroIcon);
  });
}

void Ui::edit_team() {
  guarded([this] {
    // selected_team outlives the selection, so a currently selected row is required as well.
    if (!first_selected(form.team_list_widget) || !selected_team) return;
    Team team;
    team.id = *selected_team;
    team.name = form.edit_team_name_field->text().toStdString();
    team.tricode = form.edit_team_tricode_field->text().toStdString();
    team.logo_small = marker_or_empty(form.edit_team_icon_label);
    team.logo_big = marker_or_empty(form.edit_team_hero_label);
    team.points = points_from_text(form.edit_team_points_field->text());
    service_.edit_team(team);
    for (QLineEdit* field : {form.edit_team_name_field, form.edit_team_tricode_field, form.edit_team_points_field}) {
      field->clear();
    }
    clear_picture(form.edit_team_icon_label, kNoIcon);
    form.edit_match_button->setEnabled(false);
  });
}

void Ui::confirm_delete_team() {
  follow_confirmation("confirm_delete_team", form.delete_team_confirm_checkbox, form.delete_team_button);
}

void Ui::delete_team() {
  guarded([this] {
    QListWidgetItem* row = first_selected(form.team_list_widget);
    if (!row || !form.delete_team_confirm_checkbox->isChecked()) return;
    // Copied first, because take_confirmed_row deletes the row item.
    const std::string team_id = row_id(row);
    take_confirmed_row(form.team_list_widget, form.team_list_widget->row(row), form.delete_team_confirm_checkbox,
                       form.delete_team_button);
    service_.delete_team(team_id);
  });
}

void Ui::follow_confirmation(const std::string& command_name, QCheckBox* confirmation, QPushButton* delete_button) {
  logged(command_name, [confirmation, delete_button] { delete_button->setEnabled(confirmation->isChecked()); });
}

void Ui::take_confirmed_row(QListWidget* list, int row, QCheckBox* confirmation, QPushButton* delete_button) {
  // Unticking makes the next deletion need a fresh confirmation.
  confirmation->setChecked(false);
  delete_button->setEnabled(false);
  // takeItem hands ownership to the caller, so the item must be deleted here; for a row out of
  // range it returns null and the delete does nothing.
  delete list->takeItem(row);
}
