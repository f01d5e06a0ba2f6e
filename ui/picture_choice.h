#pragma once

class Dialogs;
class QLabel;
class QWidget;

// Asks for a picture or video file; a chosen one is shown by its base name in
// `label`, whose filename marker keeps the full path. Cancelled: nothing changes.
void choose_picture(Dialogs& dialogs, QWidget* parent, QLabel* label);
