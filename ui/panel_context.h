#pragma once

#include <functional>

#include "app/commands/stale_views.h"
#include "base/logger.h"
#include "ui/form_widgets.h"

class Dialogs;
class ErrorDialog;
class QWidget;
class Tournament;
class TournamentService;

// What every panel of the window is given: the window's widgets it reads and
// fills (found once by object name), the service it calls for every change, the
// store it reads for its views, the dialog seam, the error dialog and the log.
// `redraw` asks the window to redraw views without a change (a refused command
// puts the choices back as they were).
//
// Panels run on the GUI thread only.
struct PanelContext {
  QWidget& window;  // the parent of the panel's dialogs
  FormWidgets form;
  TournamentService& service;
  const Tournament& tournament;
  Dialogs& dialogs;
  const ErrorDialog& errors;
  Logger log;
  std::function<void(StaleViews)> redraw;
};
