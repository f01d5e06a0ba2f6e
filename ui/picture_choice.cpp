/*
 * Asks for a team icon file and keeps the choice in the label itself, the path as its marker and
 * the base name as its text.
 */
#include "ui/picture_choice.h"

#include "ui/dialogs.h"
#include "ui/widget_values.h"

#include <QLabel>

void choose_picture(Dialogs& dialogs, QWidget* parent, QLabel* label) {
  const QString path = dialogs.open_file_name(
      parent, "Select a team icon", "Image Files (*.png *.jpg *.gif *.mp4 *.mov *.avi *.mkv);;All Files (*)",
      QString());
  if (path.isEmpty()) return;
  set_filename_marker(label, path);
  label->setText(base_name(path));
}
