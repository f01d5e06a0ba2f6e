#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "app/web_access_settings.h"

class DeviceRegistry;
class Dialogs;
class PairingDialog;
class QCheckBox;
class QComboBox;
class QTableWidget;

// The program settings' part on who may press the web controller's buttons:
// the two access settings, "Pair a device…", "New token…" and the list of
// paired devices and tokens (name editable and shown whole, paired, last
// used, Revoke after a question).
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
  void revoke(const std::string& id, const QString& name);

  DeviceRegistry& devices_;
  Dialogs& dialogs_;
  QString controller_url_;
  QComboBox* access_combo_;
  QCheckBox* loopback_checkbox_;
  QTableWidget* table_;
  QPointer<PairingDialog> pairing_;  // the one opened last, while it is open
  bool filling_ = false;
};
