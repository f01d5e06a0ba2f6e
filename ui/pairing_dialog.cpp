/*
 * Makes a pairing code, shows it as a picture and as text, and follows it until a device has used
 * it or its time is up. new_code puts a code on show and at once calls show_code_state, which the
 * timer then repeats each second. That method changes nothing in the registry: it reads there
 * whether the code on show was used and how much time is left.
 */
#include "ui/pairing_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/access/device_registry.h"
#include "app/commands/tournament_service.h"
#include "ui/qr_image.h"

#include <optional>
#include <string>

PairingDialog::PairingDialog(TournamentService& service, const DeviceRegistry& devices, const QString& controller_url,
                             QWidget* parent)
    : QDialog(parent),
      service_(service),
      devices_(devices),
      controller_url_(controller_url),
      qr_label_(new QLabel(this)),
      code_label_(new QLabel(this)),
      address_label_(new QLabel(this)),
      time_label_(new QLabel(this)),
      new_code_button_(new QPushButton("New code", this)),
      timer_(new QTimer(this)) {
  setObjectName("pairing_dialog");
  setWindowTitle("Pair a device");
  qr_label_->setObjectName("pairing_qr_label");
  code_label_->setObjectName("pairing_code_label");
  time_label_->setObjectName("pairing_time_label");
  new_code_button_->setObjectName("pairing_new_code_button");
  QFont code_font = code_label_->font();
  code_font.setPointSize(code_font.pointSize() * 2);
  code_font.setBold(true);
  code_font.setFamily("monospace");
  code_label_->setFont(code_font);
  code_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  qr_label_->setAlignment(Qt::AlignCenter);
  code_label_->setAlignment(Qt::AlignCenter);
  address_label_->setWordWrap(true);
  time_label_->setTextFormat(Qt::PlainText);  // a device name is typed on the phone
  time_label_->setWordWrap(true);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Scan the code with the phone's camera, or open the address below on the phone "
                               "and type the code. A code lasts 2 minutes and pairs one device.",
                               this));
  layout->addWidget(qr_label_);
  layout->addWidget(code_label_);
  layout->addWidget(address_label_);
  auto* row = new QHBoxLayout;
  row->addWidget(time_label_, 1);
  row->addWidget(new_code_button_);
  auto* close_button = new QPushButton("Close", this);
  row->addWidget(close_button);
  layout->addLayout(row);

  connect(new_code_button_, &QPushButton::clicked, this, &PairingDialog::new_code);
  connect(close_button, &QPushButton::clicked, this, &QDialog::accept);
  connect(timer_, &QTimer::timeout, this, &PairingDialog::show_code_state);
  timer_->start(1000);
  // Comes last because it fills the labels set up above; the dialog therefore opens with a code
  // already on show.
  new_code();
}

// Also leads back from the "Paired" state: it fills the code label that show_code_state had
// cleared, and the QR code too if there is an address.
void PairingDialog::new_code() {
  std::string code;
  service_.new_pairing_code(&code);
  code_ = QString::fromStdString(code);
  code_label_->setText(code_);
  if (controller_url_.isEmpty()) {
    qr_label_->clear();
    address_label_->setText("The web controller is not running, so no device can pair now.");
  } else {
    qr_label_->setPixmap(QPixmap::fromImage(qr_image(controller_url_ + "/#pair=" + code_)));
    address_label_->setText("Address: " + controller_url_ + "/");
  }
  // Without this call the old time or device name would stay until the next tick of the timer.
  show_code_state();
}

void PairingDialog::show_code_state() {
  // Asked before the time, so that a used code names its device instead of reading as expired.
  if (const std::optional<std::string> device = devices_.paired_with_code(code_.toStdString())) {
    // The used code can pair nothing more: only the device that took it stays on show.
    qr_label_->clear();
    code_label_->clear();
    time_label_->setText("Paired: " + QString::fromStdString(*device));
    return;
  }
  // Rounds up to whole seconds, so the last part of a second still counts as valid: 1 ms gives
  // "0:01", 61001 ms gives 62 seconds and "1:02", and 0 ms falls through to the expired text.
  const qint64 seconds = (devices_.pairing_code_remaining_ms() + 999) / 1000;
  if (seconds > 0) {
    time_label_->setText(QString("Valid for %1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar('0')));
  } else {
    time_label_->setText("This code has been used or has expired. \"New code\" makes another.");
  }
}
