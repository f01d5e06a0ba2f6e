#pragma once

#include <QDialog>
#include <QString>

class DeviceRegistry;
class TournamentService;
class QLabel;
class QPushButton;
class QTimer;

// Pairs a phone: a fresh code, as a QR code of the web controller's address
// with the code in it and as text for typing, and the time it has left, until
// it names the device that used the code ("Paired: <name>"). The
// code goes in the address's fragment ("#pair=..."), which a browser never
// sends, so it reaches no log; the page trades it for a token.
class PairingDialog : public QDialog {
  Q_OBJECT

 public:
  // `controller_url`: "http://host:port", empty while the web controller is not running.
  // A new code is made through `service`; `devices` is only read.
  PairingDialog(TournamentService& service, const DeviceRegistry& devices, const QString& controller_url,
                QWidget* parent = nullptr);

  // Makes a new code (the one before stops working).
  void new_code();
  // The time the code has left, or the device that used it. Also run when the
  // registry's list changed, so a pairing shows at once.
  void show_code_state();

 private:

  TournamentService& service_;
  const DeviceRegistry& devices_;
  const QString controller_url_;
  QString code_;  // on show
  QLabel* qr_label_;
  QLabel* code_label_;
  QLabel* address_label_;
  QLabel* time_label_;
  QPushButton* new_code_button_;
  QTimer* timer_;
};
