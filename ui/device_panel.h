#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <atomic>

#include "app/commands/stale_views.h"
#include "app/access/web_access_settings.h"

class DeviceRegistry;
class Dialogs;
class PairingDialog;
class QCheckBox;
class QComboBox;
class QTableWidget;
class TournamentService;

// The program settings' part on who may press the web controller's buttons:
// the two access settings, "Pair a device…", "New token…" and the list of
// paired devices and tokens (name editable and shown whole, paired, last
// used, Revoke after a question).
// Every edit is a command of the service; the list follows its changes and the
// registry's own (a phone pairing on the web, a first use).
class DevicePanel : public QWidget {
  Q_OBJECT

 public:
  // `devices` is read and followed; every edit goes through `service`.
  DevicePanel(TournamentService& service, DeviceRegistry& devices, Dialogs& dialogs, QWidget* parent = nullptr);
  ~DevicePanel() override;

  void show(StaleViews stale);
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
  // Any thread. One redraw on the GUI thread's next turn however many changes came.
  void refresh_soon();

  TournamentService& service_;
  DeviceRegistry& devices_;
  Dialogs& dialogs_;
  QString controller_url_;
  QComboBox* access_combo_;
  QCheckBox* loopback_checkbox_;
  QTableWidget* table_;
  QPointer<PairingDialog> pairing_;  // the one opened last, while it is open
  bool filling_ = false;
  std::atomic<bool> refresh_queued_{false};
};
