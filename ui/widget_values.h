#pragma once

#include <QString>

#include <optional>
#include <string>

class QLabel;
class QListWidgetItem;

// Values that widgets carry besides what they show.

// The `filename` marker of a picture label: the full path of the chosen picture,
// or none. The label's text shows only the base name.
std::optional<QString> filename_marker(const QLabel* label);
void set_filename_marker(QLabel* label, const std::optional<QString>& path);

// The id of the team or match a team-list or match-list row stands for.
std::string row_id(const QListWidgetItem* row);
void set_row_id(QListWidgetItem* row, const std::string& id);

// The part of `path` after the last separator ("/" or "\").
QString base_name(const QString& path);
