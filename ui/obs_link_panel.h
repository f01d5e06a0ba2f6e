#pragma once

#include <QObject>
#include <QString>

#include "ui/panel_context.h"

class ObsConnection;
class QLabel;
class QMainWindow;

// The window's side of the connection to OBS Studio: its state in the status
// bar, and File → "Set up OBS", enabled while connected, its tooltip saying why
// it is not.
class ObsLinkPanel : public QObject {
 public:
  ObsLinkPanel(PanelContext context, QMainWindow& window);

  void connect_actions();
  // Without a connection (tests) nothing is shown.
  void set_obs_connection(ObsConnection* obs);
  void show_obs_status(const QString& status);
  void set_up_obs();  // guarded

 private:
  PanelContext context_;
  const FormWidgets& form_ = context_.form;
  QMainWindow& window_;
  ObsConnection* obs_ = nullptr;
  void show_set_up_obs_state();

  QLabel* status_label_ = nullptr;
};
