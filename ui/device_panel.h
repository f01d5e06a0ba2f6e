#pragma once

#include <QString>
#include <QWidget>

#include "app/web_access_settings.h"

class DeviceRegistry;
class Dialogs;
class QCheckBox;
class QComboBox;
class QTableWidget;

// The program settings' part on who may press the web controller's buttons:
// the two access settings, "Pair a device…", "New token…" and the list of
// paired devices and tokens (name editable, paired, last used, Revoke).
// The list follows the registry by itself, also when a phone pairs.
class DevicePanel : public QWidget {
  Q_OBJECT

 public:
  DevicePanel(DeviceRegistry& devices, Dialogs& dialogs, QWidget* parent = nullptr);
  ~DevicePanel() override;

  void show_settings(const WebAccessSettings& settings);
  WebAccessSettings shown_settings() const;
  // "http://host:port" of the web controller, for the QR code; empty while it is not running.
  void set_controller_url(const QString& url) { controller_url_ = url; }

  void open_pairing();
  void make_token();
  void refresh_list();

 private:
  void rename_row(int row, int column);
  void revoke(const std::string& id);

  DeviceRegistry& devices_;
  Dialogs& dialogs_;
  QString controller_url_;
  QComboBox* access_combo_;
  QCheckBox* loopback_checkbox_;
  QTableWidget* table_;
  bool filling_ = false;
};
